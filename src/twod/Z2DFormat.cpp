/*
 * Gives the Z2D skin and scene readers and the skin packer the pieces they share. For reading, it
 * measures the file, reads bytes and little-endian 32-bit fields, and checks the signature at
 * offset 0. For packing, it reads a picture from a regular file of bounded size and appends the
 * signature and fields. replaceFile writes the result in place through files::writeNewFile, and
 * glContextCurrent checks whether textures can be made.
 */
#include "twod/Z2DFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/NewFile.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace z2d {

long fileSize(std::FILE* file) {
    // On success the position is back at the start; a failed seek gives -1.
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

bool readByte(std::FILE* file, int& value) {
    // fgetc gives an unsigned byte, 0 to 255, or EOF, so value never holds a negative number.
    const int c = std::fgetc(file);
    if (c == EOF) return false;
    value = c;
    return true;
}

bool readInt32(std::FILE* file, std::int32_t& value) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, file) != 4) return false;
    // The lowest byte comes first: 01 00 00 00 reads as 1. memcpy turns FF FF FF FF into -1 with
    // no signed shift.
    const std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                            std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    std::memcpy(&value, &u, 4);
    return true;
}

bool hasSignature(std::FILE* file) {
    char head[kSignatureLength];
    // It always reads from offset 0 and leaves the position just after the 28 signature bytes.
    if (std::fseek(file, 0, SEEK_SET) != 0) return false;
    if (std::fread(head, 1, kSignatureLength, file) != size_t(kSignatureLength)) return false;
    return std::memcmp(head, kSignature, kSignatureLength) == 0;
}

bool readPackable(const char* tag, const char* path, std::vector<unsigned char>& bytes) {
    bytes.clear();
    // Opened without waiting, so that a FIFO with no writer does not block the open itself.
    const int fd = path ? ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0) {
        platform::warn(tag, "cannot open %s: %s", path ? path : "(no file named)", std::strerror(errno));
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    // The size comes from fstat on the opened descriptor, so the checks and the read apply to the
    // same file.
    if (ok && !S_ISREG(info.st_mode)) {
        platform::warn(tag, "%s is not a regular file; not packed", path);
        ok = false;
    } else if (ok && !streamFits(long(info.st_size), kMaxStreamBytes)) {
        platform::warn(tag, "%s holds %lld bytes (1 to %ld can be packed); not packed", path,
                       static_cast<long long>(info.st_size), kMaxStreamBytes);
        ok = false;
    }
    if (ok) {
        bytes.resize(std::size_t(info.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            // read may return fewer bytes than asked, so the loop keeps reading and retries after
            // a signal. A return of 0 before the buffer is full means the file ended early, and it
            // is reported below.
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += std::size_t(n);
        }
        if (got != bytes.size()) {
            platform::warn(tag, "cannot read all of %s", path);
            ok = false;
        }
    }
    ::close(fd);
    // The caller never sees a partly filled buffer.
    if (!ok) bytes.clear();
    return ok;
}

void appendSignature(std::vector<unsigned char>& out) {
    out.insert(out.end(), kSignature, kSignature + kSignatureLength);
}

void appendInt32(std::vector<unsigned char>& out, std::int32_t value) {
    // The value goes out lowest byte first, as readInt32 expects: 0x01020304 is written as 04 03
    // 02 01.
    const std::uint32_t u = std::uint32_t(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

bool replaceFile(const char* tag, const std::string& path, const std::vector<unsigned char>& bytes) {
    // A new file beside, renamed over the final name (files/NewFile.h): replaced, never written
    // through a link.
    std::string error;
    if (!files::writeNewFile(path, bytes.data(), bytes.size(), error)) {
        platform::warn(tag, "%s; the old file stays as it was", error.c_str());
        return false;
    }
    return true;
}

bool glContextCurrent() { return platform::currentContext() != nullptr; }

}  // namespace z2d
