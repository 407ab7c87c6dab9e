// What the Z2D skin and scene files share: the signature and little-endian field reading,
// with the bounds checks every reader of them needs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// The largest picture a Z2D file carries, far above any picture of the largest size the JPEG
// reader takes and well within the 32-bit length field.
constexpr long kMaxStreamBytes = 64L * 1024 * 1024;

// True when a stream of `length` bytes is a picture and fits the `room` left for it.
inline bool streamFits(long length, long room) { return length > 0 && length <= room; }

// Reads a whole picture file to pack: only a regular file of 1 to kMaxStreamBytes bytes (never
// a FIFO or a device, which could be read forever). False, with a line on standard error that
// starts with `tag` and names the file, otherwise.
bool readPackable(const char* tag, const char* path, std::vector<unsigned char>& bytes);
// Appends the signature, then a skin file's count byte and base length.
void appendSignature(std::vector<unsigned char>& out);
void appendInt32(std::vector<unsigned char>& out, std::int32_t value);
// Writes the bytes through a temporary file of a new name beside `path`, renamed into place only
// when all were written: a failure leaves the old file as it was. False, with a line naming the file, on failure.
bool replaceFile(const char* tag, const std::string& path, const std::vector<unsigned char>& bytes);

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
