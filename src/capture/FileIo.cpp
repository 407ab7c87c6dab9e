/*
 * Wraps an open file descriptor in an FFmpeg write context. The descriptor travels as the
 * context's opaque pointer, and writeAll and seekTo serve FFmpeg's write and seek callbacks on it.
 * closeIo flushes, reads the context's error, then frees the buffer before the context.
 */
#include "capture/FileIo.h"

#include "capture/FfmpegCalls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace capture {

namespace {

constexpr int kBufferBytes = 1 << 16;

int descriptor(void* opaque) { return int(reinterpret_cast<intptr_t>(opaque)); }

int writeAll(void* opaque, uint8_t* data, int size) {
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(descriptor(opaque), data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes is reported as ENOSPC so the loop cannot spin; a partial write
        // continues from where it stopped.
        if (n <= 0) return AVERROR(n < 0 ? errno : ENOSPC);
        done += int(n);
    }
    return size;
}

int64_t seekTo(void* opaque, int64_t offset, int whence) {
    const int fd = descriptor(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's hint, not an lseek whence, so it is cleared; SEEK_SET, SEEK_CUR and
    // SEEK_END pass through.
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

}  // namespace

AVIOContext* ioOnFile(int fd) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (!buffer) return nullptr;
    AVIOContext* io = avio_alloc_context(buffer, kBufferBytes, 1, reinterpret_cast<void*>(intptr_t(fd)), nullptr,
                                         writeAll, seekTo);
    if (!io) av_freep(&buffer);
    return io;
}

int fileOfIo(const AVIOContext* io) { return descriptor(io->opaque); }

int closeIo(AVIOContext*& io) {
    if (!io) return 0;
    avio_flush(io);
    const int status = io->error;
    av_freep(&io->buffer);
    avio_context_free(&io);
    return status;
}

}  // namespace capture
