// Packs a skin's JPEG pictures (a base, optionally a mask) into a Z2D skin file, as the show does
// for a skin whose script entry names its pictures.
#pragma once

#include <string>
#include <vector>

// The bytes of a skin file: signature, count (1: base, 2: base and mask), base length, base,
// 0xFF [, mask, 0xFF]. The streams are 1 to z2d::kMaxStreamBytes bytes long.
std::vector<unsigned char> skinFileBytes(const std::vector<unsigned char>& base,
                                         const std::vector<unsigned char>* mask);

// True when the bytes are a JPEG that decodes whole.
bool decodesAsJpeg(const std::string& bytes);

// Packs for a show, whose files are untrusted: the pictures and the packed file are names inside
// the show's folder (the current directory); each picture is a regular file within the
// picture's bound that decodes as a JPEG; the packed file is written beside and renamed, and
// only over a packed skin, never over another file. Returns false, with a dialog (the texts the
// show has always shown) and a line on standard error naming the file, otherwise; the packed
// file is then left as it was.
bool packSkinFile(const char* packedFile, const char* baseJpeg, const char* maskJpeg);
