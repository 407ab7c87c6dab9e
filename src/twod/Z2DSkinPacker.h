// Packs a skin's JPEG pictures (a base, optionally a mask) into a Z2D skin file, as the show does
// for a skin whose script entry names its pictures.
#pragma once

#include <vector>

// The bytes of a skin file: signature, count (1: base, 2: base and mask), base length, base,
// 0xFF [, mask, 0xFF]. The streams are 1 to z2d::kMaxStreamBytes bytes long.
std::vector<unsigned char> skinFileBytes(const std::vector<unsigned char>& base,
                                         const std::vector<unsigned char>* mask);

// Returns false, with a dialog (the texts the show has always shown) and a line on standard error
// naming the file, when a picture is missing, not a regular file of sane size, or the packed file
// cannot be written; the packed file is then left as it was.
bool packSkinFile(const char* packedFile, const char* baseJpeg, const char* maskJpeg);
