#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "twod/JpegReader.h"

namespace {

const char* const kFontgen = DEMO_BINARY_DIR "/fontgen";
const char* const kTtf = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

struct Sheet {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Brightness of a pixel in the file's own rows (top row first).
    int at(int x, int y) const {
        const unsigned char* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
        return (p[0] + p[1] + p[2]) / 3;
    }
};

Sheet load(const std::string& path) {
    Sheet s;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return s;
    JpegReader reader;
    if (reader.readHeader(f)) {
        s.rgb.assign(reader.imageBytes(), 0);
        std::fseek(f, 0, SEEK_SET);
        reader.decode(f, s.rgb.data(), s.rgb.size());
        s.width = reader.width();
        s.height = reader.height();
    }
    std::fclose(f);
    return s;
}

int run(const std::string& args) {
    return std::system((std::string(kFontgen) + " " + args + " 2>/dev/null").c_str());
}

// Ink in the file's cell of code c, upright-glyph rows [top, bottom) of the cell: the file's
// cells count rows from the bottom and hold each glyph upside down.
struct Ink {
    int strongest = 0;  // colour: brightest; mask: darkest as 255 - value
    int pixels = 0;
};
Ink inkOf(const Sheet& s, bool mask, int c, int top = 0, int bottom = 16) {
    const int g = c - 32;
    const int x0 = (g % 16) * 16;
    const int fileBottomRow = s.height - 1 - (g / 16) * 16;  // the glyph's top row in the file
    Ink ink;
    for (int r = top; r < bottom; ++r) {
        for (int x = x0; x < x0 + 16; ++x) {
            const int v = mask ? 255 - s.at(x, fileBottomRow - r) : s.at(x, fileBottomRow - r);
            if (v > ink.strongest) ink.strongest = v;
            if (v > 96) ++ink.pixels;
        }
    }
    return ink;
}

class FontgenTest : public ::testing::Test {
protected:
    testing_support::ScratchDir dir;
    std::string colour = dir.file("font.jpg");
    std::string mask = dir.file("font_alpha.jpg");
};

TEST_F(FontgenTest, RendersTheGlyphSheetFlippedWithNTildeInTheTildeCell) {
    ASSERT_EQ(run(std::string(kTtf) + " " + colour + " " + mask), 0);
    for (bool isMask : {false, true}) {
        const Sheet s = load(isMask ? mask : colour);
        ASSERT_EQ(s.width, 256);
        ASSERT_EQ(s.height, 128);
        SCOPED_TRACE(isMask ? "mask" : "colour");

        // 'A' (glyph 33) sits in column 1 of row 2 counted from the bottom: file rows 80..95.
        EXPECT_GT(inkOf(s, isMask, 'A').pixels, 20);
        int aRows = 0;
        for (int y = 80; y < 96; ++y)
            for (int x = 16; x < 32; ++x) aRows += (isMask ? 255 - s.at(x, y) : s.at(x, y)) > 96;
        EXPECT_EQ(aRows, inkOf(s, isMask, 'A').pixels);

        EXPECT_LT(inkOf(s, isMask, ' ').strongest, 40);
        // The underscore lies low in the upright glyph, so high in its file cell.
        EXPECT_GT(inkOf(s, isMask, '_', 11, 16).pixels, 4);
        EXPECT_EQ(inkOf(s, isMask, '_', 0, 8).pixels, 0);
        // n with tilde reaches the baseline; a plain tilde would float at mid height.
        EXPECT_GT(inkOf(s, isMask, '~', 8, 11).pixels, 4);
        EXPECT_GT(inkOf(s, isMask, '~', 0, 5).pixels, 2);
        // Glyphs are left-aligned and keep within the 10-pixel advance (plus their glow).
        const int g = 'M' - 32;
        int rightmost = -1;
        for (int y = 0; y < 128; ++y)
            for (int x = (g % 16) * 16; x < (g % 16) * 16 + 16; ++x)
                if ((isMask ? 255 - s.at(x, y) : s.at(x, y)) > 128) rightmost = std::max(rightmost, x % 16);
        EXPECT_GE(rightmost, 7);
        EXPECT_LE(rightmost, 11);
        // The top quarter of the file (rows 6 and 7) is unused.
        int used = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 256; ++x) used += (isMask ? 255 - s.at(x, y) : s.at(x, y)) > 40;
        EXPECT_EQ(used, 0);
    }
    // Colour glyphs on black, dark mask glyphs on white.
    EXPECT_LT(load(colour).at(8, 120), 30);
    EXPECT_GT(load(mask).at(8, 120), 225);
}

TEST_F(FontgenTest, BadArgumentsOrFontFailWithoutImages) {
    EXPECT_NE(run(""), 0);
    EXPECT_NE(run(dir.file("missing.ttf") + " " + colour + " " + mask), 0);
    EXPECT_FALSE(std::filesystem::exists(colour));
    EXPECT_FALSE(std::filesystem::exists(mask));
}

}  // namespace
