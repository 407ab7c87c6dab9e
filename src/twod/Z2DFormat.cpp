#include "twod/Z2DFormat.h"

#include <cstring>

#include "platform/Platform.h"

namespace z2d {

long fileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

bool readByte(std::FILE* file, int& value) {
    const int c = std::fgetc(file);
    if (c == EOF) return false;
    value = c;
    return true;
}

bool readInt32(std::FILE* file, std::int32_t& value) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, file) != 4) return false;
    const std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                            std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    std::memcpy(&value, &u, 4);
    return true;
}

bool hasSignature(std::FILE* file) {
    char head[kSignatureLength];
    if (std::fseek(file, 0, SEEK_SET) != 0) return false;
    if (std::fread(head, 1, kSignatureLength, file) != size_t(kSignatureLength)) return false;
    return std::memcmp(head, kSignature, kSignatureLength) == 0;
}

bool glContextCurrent() { return platform::currentContext() != nullptr; }

}  // namespace z2d
