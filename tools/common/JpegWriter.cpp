#include "common/JpegWriter.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>  // needs FILE and size_t declared first

namespace {

constexpr int kMaxSide = 65500;  // libjpeg's own limit on either side

struct WriterError {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
};

void writerErrorExit(j_common_ptr c) {
    (*c->err->output_message)(c);
    std::longjmp(reinterpret_cast<WriterError*>(c->err)->back, 1);
}

}  // namespace

bool writeJpegRgb(const char* path, int w, int h, const unsigned char* rgbTopRowFirst, int quality) {
    if (!path || !rgbTopRowFirst || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        std::fprintf(stderr, "writeJpegRgb: nothing to write to %s (%d x %d)\n", path ? path : "(null)", w, h);
        return false;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "writeJpegRgb: cannot create %s\n", path);
        return false;
    }
    const int clampedQuality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);

    // volatile: read after a longjmp back into this frame
    std::FILE* volatile out = file;
    jpeg_compress_struct c;
    WriterError err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = writerErrorExit;
    if (setjmp(err.back)) {
        jpeg_destroy_compress(&c);
        std::fclose(out);
        std::remove(path);
        std::fprintf(stderr, "writeJpegRgb: failed writing %s\n", path);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, clampedQuality, TRUE);
    jpeg_start_compress(&c, TRUE);
    const size_t stride = size_t(w) * 3;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgbTopRowFirst + stride * c.next_scanline);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    bool ok = std::ferror(out) == 0;
    if (std::fclose(out) != 0) ok = false;
    if (!ok) {
        std::remove(path);
        std::fprintf(stderr, "writeJpegRgb: failed writing %s\n", path);
    }
    return ok;
}
