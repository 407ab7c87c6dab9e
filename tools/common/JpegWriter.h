// Writes packed RGB rows (top row first) as a baseline JPEG with libjpeg. Used by the asset tools
// that paint the show's pictures and font images and pack its skins.
#pragma once

#include <vector>

// Returns false, with a message on standard error, when the file cannot be written or the
// arguments make no image. quality is 1..100 (clamped).
bool writeJpegRgb(const char* path, int w, int h, const unsigned char* rgbTopRowFirst, int quality);

// The same, into memory: `out` holds the JPEG file's bytes on success.
bool encodeJpegRgb(int w, int h, const unsigned char* rgbTopRowFirst, int quality,
                   std::vector<unsigned char>& out);
