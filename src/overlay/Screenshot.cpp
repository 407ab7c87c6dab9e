/*
 * Reads the back buffer with the pack state set for tight rows, writes it as a PNG into a new file
 * under a temporary name, then commits that file under the music-time name, trying numbered
 * suffixes while the name is taken. PackState saves and restores the read buffer and pack
 * parameters around the read; failures come back as a ScreenshotResult naming the first path.
 */
#include "overlay/Screenshot.h"

#include <GL/gl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/NewFile.h"

namespace overlay {

namespace {

// Bounds the buffer: at 16384 x 16384 the RGB pixels already take 805,306,368 bytes.
constexpr int kMaxSide = 16384;
constexpr int kMaxSuffix = 999;

// Pixel pack state saved around the read.
class PackState {
public:
    PackState() {
        glGetIntegerv(GL_READ_BUFFER, &readBuffer_);
        for (int i = 0; i < kCount; ++i) glGetIntegerv(kNames[i], &values_[i]);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Index 0, the alignment, was just set to 1 so that each row is exactly w * 3 bytes,
        // matching stride; row length and both skips are zeroed.
        for (int i = 1; i < kCount; ++i) glPixelStorei(kNames[i], 0);
    }
    ~PackState() {
        glReadBuffer(GLenum(readBuffer_));
        for (int i = 0; i < kCount; ++i) glPixelStorei(kNames[i], values_[i]);
    }

private:
    static constexpr int kCount = 4;
    static constexpr GLenum kNames[kCount] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH,
                                              GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS};
    GLint readBuffer_ = 0;
    GLint values_[kCount] = {};
};

ScreenshotResult failure(const std::string& path, const char* what) {
    return {false, path + ": " + what};
}

}  // namespace

std::string screenshotName(float musicTime) {
    // Times are capped at 1e7 seconds; 41.25 s gives 41250 ms and "shot_0m41s250", while NaN or a
    // non-positive time gives "shot_0m00s000".
    const long ms = std::isfinite(musicTime) && musicTime > 0
                        ? std::lround(double(std::fmin(musicTime, 1e7f)) * 1000.0)
                        : 0;
    char name[64];
    std::snprintf(name, sizeof name, "shot_%ldm%02lds%03ld", ms / 60000, ms / 1000 % 60, ms % 1000);
    return name;
}

ScreenshotResult saveScreenshot(const char* folder, float musicTime, int w, int h) {
    const std::string base = std::string(folder && folder[0] ? folder : ".") + "/" +
                             screenshotName(musicTime);
    const std::string first = base + ".png";
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return failure(first, "no picture of that size to save");

    const std::size_t stride = std::size_t(w) * 3;
    std::vector<unsigned char> pixels(stride * std::size_t(h));
    {
        PackState pack;
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }

    // A new file of a random name beside, given a free name at the end (files/NewFile.h): a
    // link or a FIFO a shared show put under a shot's name is never written through.
    files::NewFile file;
    std::string error;
    if (!file.create(first, error, files::NewFile::Target::Kept)) return {false, error};
    // The stream owns a duplicate descriptor, so fclose leaves the file's own descriptor open for
    // commitNew.
    std::FILE* stream = ::fdopen(::dup(file.fd()), "wb");
    if (!stream) return failure(first, (std::string("cannot write: ") + std::strerror(errno)).c_str());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGB;
    // GL's rows run bottom-up: a negative stride writes them top-down.
    const bool written = png_image_write_to_stdio(&image, stream, 0, pixels.data(),
                                                  -png_int_32(stride), nullptr) != 0;
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed) {
        // A failed close reports errno; a failed write reports libpng's message.
        const std::string why = written ? std::strerror(errno) : image.message;
        return failure(first, why.c_str());
    }

    for (int n = 1; n <= kMaxSuffix; ++n) {
        // Names run base.png, base_2.png and on up to base_999.png.
        const std::string path = n == 1 ? first : base + "_" + std::to_string(n) + ".png";
        bool taken = false;
        if (file.commitNew(files::Folder::leafOf(path), taken, error)) return {true, path};
        // Only a taken name moves on to the next suffix; any other error ends the attempt.
        if (!taken) return {false, error};
    }
    return failure(first, "every name for this music time is taken");
}

}  // namespace overlay
