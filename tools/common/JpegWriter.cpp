#include "common/JpegWriter.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>  // needs FILE and size_t declared first

#include "twod/Z2DFormat.h"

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

bool encodeJpegRgb(int w, int h, const unsigned char* rgbTopRowFirst, int quality,
                   std::vector<unsigned char>& out) {
    out.clear();
    if (!rgbTopRowFirst || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        std::fprintf(stderr, "JPEG writer: nothing to write (%d x %d)\n", w, h);
        return false;
    }
    const int clampedQuality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);

    // The library allocates the buffer (with malloc) and grows it as it writes; it lives in
    // memory (its address is handed over), so it is still valid after a longjmp back here.
    unsigned char* target = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct c;
    WriterError err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = writerErrorExit;
    if (setjmp(err.back)) {
        jpeg_destroy_compress(&c);
        std::free(target);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &target, &size);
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
    out.assign(target, target + size);
    jpeg_destroy_compress(&c);
    std::free(target);
    return true;
}

bool writeJpegRgb(const char* path, int w, int h, const unsigned char* rgbTopRowFirst, int quality) {
    if (!path) {
        std::fprintf(stderr, "writeJpegRgb: no file named\n");
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!encodeJpegRgb(w, h, rgbTopRowFirst, quality, bytes)) {
        std::fprintf(stderr, "writeJpegRgb: nothing to write to %s (%d x %d)\n", path, w, h);
        return false;
    }
    return z2d::replaceFile("writeJpegRgb", path, bytes);
}
