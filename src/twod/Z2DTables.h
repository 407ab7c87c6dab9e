// The readers' first steps, apart from the GL upload: each walks a Z2D file's table and checks
// every length against the file before anything is decoded (the fuzzing harnesses call them).
#pragma once

#include <cstdio>
#include <vector>

#include "twod/JpegReader.h"

namespace z2d {

struct SkinTable {
    int count = 1;        // 1: base only, 2: base and mask
    long baseStart = 0;   // p
    long baseLength = 0;  // N
    long maskStart = 0;   // q = p + N + 1
};

// A skin file's fixed part; false, with a line naming `path`, when it is broken.
bool readSkinTable(std::FILE* file, const char* path, SkinTable& table);

constexpr int kMaxSceneEntries = 255;  // the entry count is one byte

struct SceneEntry {
    int slot = 0;
    long start = 0;   // p, the JPEG stream
};

// A scene file's whole entry table; entries for slots a Scene2D does not have are left out.
// False, with a line naming `path`, when it is broken (nothing of it should then be loaded).
bool readSceneTable(std::FILE* file, const char* path, SceneEntry (&entries)[kMaxSceneEntries], int& count);

// Decodes the JPEG stream at `start` into `pixels`; false when it cannot be decoded whole (a
// picture with holes is no picture: a damaged mask would black out what it should let through).
bool decodeAt(std::FILE* file, long start, JpegReader& reader, std::vector<unsigned char>& pixels);

}  // namespace z2d
