// Packing a skin file from JPEG pictures, for z2dpack.
//
// The show draws a skin's pictures turned half a turn over the whole screen, and its mask
// multiplies what lies below before the base is added ("black shows"). Taken "as seen", the
// pictures are what an image viewer shows and the mask follows the usual convention (white:
// the base is opaque there, black: the background shows); packing turns them, inverts the mask
// and darkens the base where the background shows through, so the show draws
// background x (1 - mask) + base x mask. The file format is the same either way.
#pragma once

#include <string>

#include "common/JpegFiles.h"

// Turns the picture half a turn (the last pixel becomes the first).
void turnHalfRound(RgbPicture& picture);

// Makes a usual-convention mask into the show's: the base is multiplied by the mask (sampled at
// the nearest pixel when the sizes differ), then the mask is inverted.
void maskToShowConvention(RgbPicture& base, RgbPicture& mask);

// Packs the skin file; maskPath may be empty. False, with a message naming the file, when a
// picture cannot be read or decoded or the skin file cannot be written (it is then untouched).
bool packSkin(const std::string& outPath, const std::string& basePath, const std::string& maskPath,
              bool asSeen);
