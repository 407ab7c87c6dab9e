#include "twod/JpegReader.h"

#include <csetjmp>
#include <cstdint>
#include <cstring>

#include <jpeglib.h>  // needs FILE and size_t declared first
#include <jerror.h>

#include "platform/StartupTimes.h"

namespace {

// The library's standard error manager, with an exit that prints as the library would and
// then jumps back into the call that set the recovery point.
// It also notes damaged data: the library only warns about a broken scan and fills the rest in,
// but a picture with holes must not be taken for a whole one.
struct ReaderError {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
    void (*standardEmit)(j_common_ptr, int) = nullptr;
    bool damaged = false;
};

void readerErrorExit(j_common_ptr c) {
    (*c->err->output_message)(c);
    std::longjmp(reinterpret_cast<ReaderError*>(c->err)->back, 1);
}

void readerEmitMessage(j_common_ptr c, int level) {
    ReaderError* err = reinterpret_cast<ReaderError*>(c->err);
    // Stray bytes between markers are common in cameras' files and harm no pixel.
    if (level < 0 && err->mgr.msg_code != JWRN_EXTRANEOUS_DATA) err->damaged = true;
    err->standardEmit(c, level);
}

void installErrorManager(jpeg_decompress_struct& c, ReaderError& err) {
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = readerErrorExit;
    err.standardEmit = err.mgr.emit_message;
    err.mgr.emit_message = readerEmitMessage;
}

bool isFourChannel(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// One row of CMYK samples to RGB, in place: each pixel's four samples are read before its three
// are written, at a lower offset. Files with Adobe's marker (nearly all of them) store the inks
// inverted, so there the stored values already are 255 - ink.
void cmykRowToRgb(JSAMPLE* row, std::size_t width, bool inverted) {
    for (std::size_t x = 0; x < width; ++x) {
        const JSAMPLE* in = row + 4 * x;
        unsigned v[4];
        for (int i = 0; i < 4; ++i) v[i] = inverted ? in[i] : 255u - in[i];
        JSAMPLE* out = row + 3 * x;
        for (int i = 0; i < 3; ++i) out[i] = static_cast<JSAMPLE>((v[i] * v[3] + 127u) / 255u);
    }
}

// True when w x h can be decoded into one buffer without overflow or an absurd allocation.
bool sizeAcceptable(unsigned long w, unsigned long h) {
    if (w == 0 || h == 0) return false;
    if (w > static_cast<unsigned long>(JpegReader::kMaxPixels) / h) return false;
    return w * h <= SIZE_MAX / 3;
}

}  // namespace

JpegReader::JpegReader() = default;
JpegReader::~JpegReader() = default;

bool JpegReader::readHeader(std::FILE* file) {
    if (!file) return false;
    jpeg_decompress_struct c;
    ReaderError err;
    installErrorManager(c, err);
    if (setjmp(err.back)) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, file);
    jpeg_read_header(&c, TRUE);
    const unsigned long w = c.image_width, h = c.image_height;
    jpeg_destroy_decompress(&c);
    if (!sizeAcceptable(w, h)) {
        std::fprintf(stderr, "JPEG image too large: %lu x %lu pixels (at most %ld pixels)\n", w, h,
                     kMaxPixels);
        return false;
    }
    width_ = int(w);
    height_ = int(h);
    return true;
}

bool JpegReader::decode(std::FILE* file, unsigned char* dst, std::size_t dstSize) {
    const startup_times::Span timed(startup_times::Stage::Jpegs);
    if (!file || (!dst && dstSize > 0)) return false;
    jpeg_decompress_struct c;
    ReaderError err;
    installErrorManager(c, err);
    if (setjmp(err.back)) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, file);
    jpeg_read_header(&c, TRUE);
    if (!sizeAcceptable(c.image_width, c.image_height)) {
        std::fprintf(stderr, "JPEG image too large: %lu x %lu pixels (at most %ld pixels)\n",
                     static_cast<unsigned long>(c.image_width),
                     static_cast<unsigned long>(c.image_height), kMaxPixels);
        jpeg_destroy_decompress(&c);
        return false;
    }
    // Greyscale and YCbCr images are converted by the library, CMYK (and YCCK, which the library
    // turns into CMYK) here, so rows are always RGB.
    const bool fourChannel = isFourChannel(c.jpeg_color_space);
    c.out_color_space = fourChannel ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&c);

    const std::size_t stride = std::size_t(c.output_width) * 3;
    JSAMPARRAY line = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                            c.output_width * c.output_components, 1);
    std::size_t written = 0;
    bool fits = true;
    bool stopped = false;
    while (c.output_scanline < c.output_height) {
        jpeg_read_scanlines(&c, line, 1);
        const std::size_t room = dstSize - written;
        if (fourChannel) cmykRowToRgb(line[0], c.output_width, c.saw_Adobe_marker);
        const std::size_t n = stride < room ? stride : room;
        if (n > 0) std::memcpy(dst + written, line[0], n);
        written += n;
        if (n < stride) {
            fits = false;
            break;
        }
        // Damaged data makes no picture: the library would go on filling every row, up to
        // kMaxPixels of them for a header of a few bytes.
        if (err.damaged) {
            stopped = true;
            break;
        }
    }
    if (fits && !stopped) {
        jpeg_finish_decompress(&c);
    } else {
        std::fprintf(stderr, "JPEG image of %u x %u pixels does not fit its %zu-byte buffer\n",
                     unsigned(c.output_width), unsigned(c.output_height), dstSize);
    }
    jpeg_destroy_decompress(&c);
    return fits && !err.damaged;
}
