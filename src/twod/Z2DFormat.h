// What the Z2D skin and scene files share: the signature and little-endian field reading,
// with the bounds checks every reader of them needs.
#pragma once

#include <cstdint>
#include <cstdio>

namespace z2d {

constexpr char kSignature[] = "Nub LayerText 2dEngine files";
constexpr int kSignatureLength = 28;
static_assert(sizeof(kSignature) - 1 == kSignatureLength, "the signature is 28 characters");

// Skin file offsets: signature, count byte, base length, base stream.
constexpr long kSkinCountOffset = 28;
constexpr long kSkinBaseOffset = 33;
// Scene file offsets: signature, one uninterpreted byte, entry count, entries.
constexpr long kSceneCountOffset = 29;
constexpr long kSceneEntriesOffset = 30;

// Size of an open file in bytes, or -1. Leaves the position at the start.
long fileSize(std::FILE* file);
// One unsigned byte; false at end of file.
bool readByte(std::FILE* file, int& value);
// A signed 32-bit little-endian integer; false at end of file.
bool readInt32(std::FILE* file, std::int32_t& value);
// True when the file starts with the 28 signature characters.
bool hasSignature(std::FILE* file);
// True when a GL context is current on this thread (textures can be made).
bool glContextCurrent();

}  // namespace z2d
