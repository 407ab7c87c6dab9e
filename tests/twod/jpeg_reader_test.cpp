/*
 * Tests JpegReader, which reads a JPEG header from a FILE* to learn its width, height and RGB byte
 * count and then decodes into a caller's buffer, along with writeJpegRgb, which writes what the
 * reader reads back. decodeAt follows the call order the tests depend on: seek to an offset, read
 * the header, size a buffer from imageBytes, seek back to the same offset, then decode. The cases
 * cover two streams in one file and the per-reader size fields, non-JPEG and oversized input
 * reported on stderr, greyscale and four-channel images turned into packed RGB, a buffer that is
 * too small and a cut-off stream. Test images come from the support writers or straight from
 * libjpeg when a colour space other than RGB is needed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "support/TestSupport.h"
#include "twod/JpegReader.h"
#include "common/JpegWriter.h"

using namespace testing_support;

namespace {

// headerOk and decoded are kept apart so a test can tell a failed header from a decode that failed
// after a good header, as with a truncated file.
struct Decoded {
    bool headerOk = false;
    bool decoded = false;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// The calling order every client uses: header at p, allocate, seek back to p, decode.
Decoded decodeAt(std::FILE* f, long p, JpegReader& reader) {
    Decoded d;
    std::fseek(f, p, SEEK_SET);
    d.headerOk = reader.readHeader(f);
    if (!d.headerOk) return d;
    d.width = reader.width();
    d.height = reader.height();
    // The buffer is sized from imageBytes, which is width × height × 3 for the RGB output (256 ×
    // 128 gives 98304 below).
    d.pixels.assign(reader.imageBytes(), 0);
    // decode is given the stream from offset p, not from where readHeader stopped.
    std::fseek(f, p, SEEK_SET);
    d.decoded = reader.decode(f, d.pixels.data(), d.pixels.size());
    return d;
}

void expectNear(const unsigned char* px, int r, int g, int b) {
    // The tolerance of 4 absorbs JPEG's lossy rounding of flat colours.
    EXPECT_NEAR(px[0], r, 4);
    EXPECT_NEAR(px[1], g, 4);
    EXPECT_NEAR(px[2], b, 4);
}

std::array<unsigned char, 3> quadrants(int x, int y) {
    // Each corner of the 256 × 128 image gets its own colour, split at row 64 and column 128.
    if (y < 64) return x < 128 ? std::array<unsigned char, 3>{200, 40, 90} : std::array<unsigned char, 3>{10, 220, 30};
    return x < 128 ? std::array<unsigned char, 3>{20, 30, 240} : std::array<unsigned char, 3>{250, 250, 250};
}

std::array<unsigned char, 3> greenTopThenNoise(int x, int y) {
    // The first 16 rows are flat green; the rest is per-pixel noise that compresses poorly, so
    // most of the file is scan data after the green rows.
    if (y < 16) return {30, 200, 60};
    const unsigned v = unsigned(x * 7919 + y * 104729) * 2654435761u;
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8)};
}

}  // namespace

TEST(JpegReader, TwoStreamsBackToBackDecodeOneAfterTheOther) {
    ScratchDir dir;
    writeSolidJpeg(dir.file("a.jpg"), 16, 8, 255, 0, 0);
    writeSolidJpeg(dir.file("b.jpg"), 8, 24, 0, 0, 255);
    const std::string a = readFile(dir.file("a.jpg"));
    // a is kept so that its length gives the offset where b starts in the joined file.
    writeFile(dir.file("ab.bin"), a + readFile(dir.file("b.jpg")));

    std::FILE* f = std::fopen(dir.file("ab.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    JpegReader reader;
    Decoded first = decodeAt(f, 0, reader);
    // One reader serves both streams, so its sizes must follow the second header.
    Decoded second = decodeAt(f, long(a.size()), reader);
    std::fclose(f);

    ASSERT_TRUE(first.headerOk);
    EXPECT_EQ(first.width, 16);
    EXPECT_EQ(first.height, 8);
    expectNear(&first.pixels[0], 255, 0, 0);
    ASSERT_TRUE(second.headerOk);
    EXPECT_EQ(second.width, 8);
    EXPECT_EQ(second.height, 24);
    // The last pixel of b is checked to show the whole 8 × 24 image was decoded.
    expectNear(&second.pixels[second.pixels.size() - 3], 0, 0, 255);
}

TEST(JpegReader, NotAJpegIsReportedAndSizesAreKept) {
    ScratchDir dir;
    // The first two bytes, 'A' and 'B', are what the message prints as 0x41 0x42.
    writeFile(dir.file("text.bin"), "AB not a picture at all");
    writeSolidJpeg(dir.file("ok.jpg"), 12, 10, 1, 2, 3);
    JpegReader reader;

    std::FILE* f = std::fopen(dir.file("text.bin").c_str(), "rb");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.readHeader(f));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Not a JPEG file: starts with 0x41 0x42"), std::string::npos) << err;
    // A failed header on a new reader leaves the sizes at 0.
    EXPECT_EQ(reader.width(), 0);
    EXPECT_EQ(reader.height(), 0);

    std::FILE* ok = std::fopen(dir.file("ok.jpg").c_str(), "rb");
    EXPECT_TRUE(reader.readHeader(ok));
    std::fclose(ok);
    std::fseek(f, 0, SEEK_SET);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.readHeader(f));
    testing::internal::GetCapturedStderr();
    // After a good 12 × 10 header, a failed one keeps the old sizes instead of zeroing them.
    EXPECT_EQ(reader.width(), 12);
    EXPECT_EQ(reader.height(), 10);

    // decode reports the same way and leaves the destination alone
    std::vector<unsigned char> dst(30, 0xAB);
    std::fseek(f, 0, SEEK_SET);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.decode(f, dst.data(), dst.size()));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Not a JPEG file"), std::string::npos);
    EXPECT_EQ(dst, std::vector<unsigned char>(30, 0xAB));
    std::fclose(f);
}

TEST(JpegReader, ColourImageDecodesToPackedRgbTopRowFirst) {
    ScratchDir dir;
    writeJpeg(dir.file("q.jpg"), 256, 128, quadrants, 95);
    std::FILE* f = std::fopen(dir.file("q.jpg").c_str(), "rb");
    JpegReader reader;
    Decoded d = decodeAt(f, 0, reader);
    std::fclose(f);
    ASSERT_TRUE(d.headerOk);
    EXPECT_TRUE(d.decoded);
    // 256 × 128 × 3 = 98304 bytes, three per pixel with no row padding.
    EXPECT_EQ(reader.imageBytes(), 98304u);
    ASSERT_EQ(d.pixels.size(), 98304u);
    expectNear(&d.pixels[0], 200, 40, 90);                       // top-left
    expectNear(&d.pixels[255 * 3], 10, 220, 30);                 // top-right
    // Row 127 is the bottom row: rows are stored top first, each 256 pixels of 3 bytes.
    expectNear(&d.pixels[127 * 256 * 3], 20, 30, 240);           // bottom-left
    expectNear(&d.pixels[(127 * 256 + 255) * 3], 250, 250, 250);  // bottom-right
}

TEST(JpegReader, GreyscaleComesOutAsRgb) {
    ScratchDir dir;
    const std::string path = dir.file("grey.jpg");
    // The left half is 60 and the right half 180. libjpeg writes it directly as one channel
    // because the support writer's pixel function returns three.
    std::vector<unsigned char> grey(32 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) grey[size_t(y) * 32 + size_t(x)] = x < 16 ? 60 : 180;
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, out);
        c.image_width = 32;
        c.image_height = 16;
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 100, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            // Each scanline starts at next_scanline × 32 bytes, one byte per pixel.
            JSAMPROW row = &grey[size_t(c.next_scanline) * 32];
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(out);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    JpegReader reader;
    Decoded d = decodeAt(f, 0, reader);
    std::fclose(f);
    ASSERT_TRUE(d.headerOk);
    // One grey byte per pixel becomes three equal RGB bytes.
    ASSERT_EQ(d.pixels.size(), 32u * 16u * 3u);
    // Row 5, columns 2 and 30 sit well inside each half, away from the edge at column 16 where
    // compression blurs the values.
    expectNear(&d.pixels[(5 * 32 + 2) * 3], 60, 60, 60);
    expectNear(&d.pixels[(5 * 32 + 30) * 3], 180, 180, 180);
}

TEST(JpegReader, OversizedImagesAreRefusedByTheHeader) {
    ScratchDir dir;
    writeSolidJpeg(dir.file("small.jpg"), 16, 16, 9, 9, 9);
    std::string bytes = readFile(dir.file("small.jpg"));
    // Claim 60000 x 60000 in the frame header (SOF0: FF C0, length, precision, height, width).
    const size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // The two-byte height and width fields are overwritten high byte first, while the scan data
    // still describes a 16 × 16 image.
    bytes[sof + 5] = char(0xEA), bytes[sof + 6] = char(0x60);
    bytes[sof + 7] = char(0xEA), bytes[sof + 8] = char(0x60);
    writeFile(dir.file("huge.jpg"), bytes);

    std::FILE* f = std::fopen(dir.file("huge.jpg").c_str(), "rb");
    JpegReader reader;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.readHeader(f));
    const std::string err = testing::internal::GetCapturedStderr();
    std::fclose(f);
    EXPECT_NE(err.find("JPEG image too large: 60000 x 60000"), std::string::npos) << err;
    // Since the image is refused at the header, the sizes stay at 0.
    EXPECT_EQ(reader.width(), 0);
}

TEST(JpegReader, DecodeNeverWritesPastItsBuffer) {
    ScratchDir dir;
    writeSolidJpeg(dir.file("img.jpg"), 40, 30, 100, 150, 200);
    std::vector<unsigned char> buffer(200, 0x5A);  // room for 100 bytes, then a guard
    std::FILE* f = std::fopen(dir.file("img.jpg").c_str(), "rb");
    JpegReader reader;
    testing::internal::CaptureStderr();
    // decode is called here without readHeader, with a 100-byte limit for an image of 40 × 30 × 3
    // = 3600 bytes.
    EXPECT_FALSE(reader.decode(f, buffer.data(), 100));
    const std::string err = testing::internal::GetCapturedStderr();
    std::fclose(f);
    EXPECT_NE(err.find("does not fit"), std::string::npos);
    // The bytes that fit are still written: pixel 0 and pixel 32, at byte 96, hold the colour
    // before decode reports that the image does not fit.
    expectNear(&buffer[0], 100, 150, 200);
    expectNear(&buffer[96], 100, 150, 200);
    // Every guard byte from 100 on must be untouched.
    for (size_t i = 100; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0x5A) << i;
}

TEST(JpegReader, TruncatedStreamKeepsWhatDecoded) {
    ScratchDir dir;
    writeJpeg(dir.file("img.jpg"), 64, 64, greenTopThenNoise, 95);  // mostly scan data
    const std::string bytes = readFile(dir.file("img.jpg"));
    // Keeping two thirds of the bytes cuts the file inside the noise, so the green top rows still
    // decode while the rest do not.
    writeFile(dir.file("cut.jpg"), bytes.substr(0, bytes.size() * 2 / 3));
    std::FILE* f = std::fopen(dir.file("cut.jpg").c_str(), "rb");
    JpegReader reader;
    testing::internal::CaptureStderr();
    Decoded d = decodeAt(f, 0, reader);
    const std::string err = testing::internal::GetCapturedStderr();
    std::fclose(f);
    ASSERT_TRUE(d.headerOk);
    ASSERT_EQ(d.pixels.size(), 64u * 64u * 3u);
    expectNear(&d.pixels[0], 30, 200, 60);  // the first rows made it
    EXPECT_FALSE(d.decoded);  // but the picture is not whole
    EXPECT_NE(err.find("Premature end of JPEG file"), std::string::npos) << err;
}

TEST(JpegWriter, WritesWhatTheReaderReadsBackAndRefusesNonsense) {
    ScratchDir dir;
    std::vector<unsigned char> rgb(20 * 10 * 3);
    // Every pixel is 250, 120, 5.
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 250, rgb[i + 1] = 120, rgb[i + 2] = 5;
    ASSERT_TRUE(writeJpegRgb(dir.file("w.jpg").c_str(), 20, 10, rgb.data(), 90));
    std::FILE* f = std::fopen(dir.file("w.jpg").c_str(), "rb");
    JpegReader reader;
    Decoded d = decodeAt(f, 0, reader);
    std::fclose(f);
    ASSERT_TRUE(d.headerOk);
    EXPECT_EQ(d.width, 20);
    EXPECT_EQ(d.height, 10);
    expectNear(&d.pixels[0], 250, 120, 5);

    testing::internal::CaptureStderr();
    // A zero width and a path inside a missing directory both give false; their stderr messages
    // are captured and dropped.
    EXPECT_FALSE(writeJpegRgb(dir.file("zero.jpg").c_str(), 0, 10, rgb.data(), 90));
    EXPECT_FALSE(writeJpegRgb((dir.path() + "/no/such/dir/x.jpg").c_str(), 20, 10, rgb.data(), 90));
    testing::internal::GetCapturedStderr();
}

namespace {

// A solid four-channel JPEG (CMYK, or YCCK which the library makes from CMYK samples), with or
// without Adobe's marker, which tells a reader that the stored inks are inverted.
void writeFourChannelJpeg(const std::string& path, J_COLOR_SPACE stored, bool adobeMarker,
                          const std::array<unsigned char, 4>& samples) {
    constexpr int w = 16, h = 16;
    std::vector<unsigned char> pixels;
    // Every pixel gets the same four samples.
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), samples.begin(), samples.end());
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 4;
    // The input is always CMYK samples, and jpeg_set_colorspace then picks what is stored, with
    // the library converting to YCCK when asked.
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, stored);
    // jpeg_set_colorspace turns the Adobe marker on for CMYK and YCCK, so the flag is set after it
    // to choose each case's marker.
    c.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &pixels[size_t(c.next_scanline) * w * 4];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(out);
}

}  // namespace

TEST(JpegReader, CmykAndYcckComeOutAsRgb) {
    // With the Adobe marker each channel comes out as sample × black sample / 255, so half black
    // on yellow gives 128, 128, 0. With plain inks it is (255 − ink) × (255 − black) / 255.
    struct Case {
        const char* what;
        J_COLOR_SPACE stored;
        bool adobe;
        std::array<unsigned char, 4> samples;
        std::array<int, 3> rgb;
    } cases[] = {
        // Adobe's files store 255 - ink: red is no cyan, full magenta and yellow, no black.
        {"CMYK, Adobe", JCS_CMYK, true, {255, 0, 0, 255}, {255, 0, 0}},
        {"CMYK, Adobe, half black", JCS_CMYK, true, {255, 255, 0, 128}, {128, 128, 0}},
        {"YCCK, Adobe", JCS_YCCK, true, {0, 255, 255, 255}, {0, 255, 255}},
        {"CMYK, plain inks", JCS_CMYK, false, {0, 255, 255, 0}, {255, 0, 0}},
    };
    ScratchDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Every case overwrites the same file and reads it with a new reader.
        writeFourChannelJpeg(dir.file("cmyk.jpg"), k.stored, k.adobe, k.samples);
        std::FILE* f = std::fopen(dir.file("cmyk.jpg").c_str(), "rb");
        JpegReader reader;
        ASSERT_TRUE(reader.readHeader(f));
        std::vector<unsigned char> pixels(reader.imageBytes(), 0);
        std::fseek(f, 0, SEEK_SET);
        EXPECT_TRUE(reader.decode(f, pixels.data(), pixels.size()));
        std::fclose(f);
        ASSERT_EQ(pixels.size(), 16u * 16u * 3u);
        expectNear(&pixels[0], k.rgb[0], k.rgb[1], k.rgb[2]);
        // The first and last pixels both carry the solid colour.
        expectNear(&pixels[pixels.size() - 3], k.rgb[0], k.rgb[1], k.rgb[2]);
    }
}
