/*
 * Checks how the overlay's screenshot names its file from the music time, and that saveScreenshot
 * writes the current GL frame to a PNG that matches what was drawn. It also checks that an
 * existing file, a symlink or a FIFO is never overwritten or written through, and that no
 * temporary file is left. readPng decodes a saved file back to top-down RGB, so pixels can be
 * compared with drawKnownFrame's layout. Each test needs the shared GL window from
 * testing_support.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "overlay/Screenshot.h"
#include "support/TestSupport.h"

using testing_support::ScratchDir;

namespace {

constexpr int kW = 800, kH = 600;

// A decoded picture: rgb holds w * h * 3 bytes, row by row, so at() indexes from the top-left
// corner.
struct Png {
    bool ok = false;
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;  // top row first
    const unsigned char* at(int x, int yFromTop) const { return &rgb[(std::size_t(yFromTop) * w + x) * 3]; }
};

Png readPng(const std::string& path) {
    Png png;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // A missing or undecodable file returns ok = false with empty pixels; the tests assert ok
    // before reading any pixel.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
    // The format is set after the header is read, so any stored PNG is converted to 8-bit RGB,
    // three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    png.w = int(image.width);
    png.h = int(image.height);
    // PNG_IMAGE_SIZE uses the format just set, so this is width * height * 3 bytes.
    png.rgb.resize(PNG_IMAGE_SIZE(image));
    png.ok = png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) != 0;
    return png;
}

// Grey everywhere, a red block in the bottom-left corner and a blue one in the top-right.
void drawKnownFrame() {
    testing_support::clearTo(0.5f, 0.5f, 0.5f);
    // Scissor rectangles are in GL window coordinates, with the origin at the bottom left, so (0,
    // 0, 100, 50) is the bottom-left block.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 100, 50);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(kW - 60, kH - 40, 60, 40);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Restores a black clear colour so later clears are not left red or blue.
    glClearColor(0, 0, 0, 0);
}

bool rgbIs(const unsigned char* p, int r, int g, int b) {
    // A tolerance of one per channel, because the 0.5 grey may be stored as 127 or 128.
    return std::abs(p[0] - r) <= 1 && std::abs(p[1] - g) <= 1 && std::abs(p[2] - b) <= 1;
}

TEST(Screenshot, NamesByMusicTime) {
    struct Case { float t; const char* name; };
    // Negative and NaN times name zero; 59.9996 rounds to 60000 ms and carries into the minute
    // (1m00s000) rather than giving 59s1000.
    const Case cases[] = {{41.25f, "shot_0m41s250"}, {0, "shot_0m00s000"},   {125.0f, "shot_2m05s000"},
                          {-3, "shot_0m00s000"},     {NAN, "shot_0m00s000"}, {59.9996f, "shot_1m00s000"}};
    for (const Case& c : cases) EXPECT_EQ(overlay::screenshotName(c.t), c.name) << c.t;
}

TEST(Screenshot, WritesTheFrameAsItLooksAndNeverOverAnotherFile) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    ScratchDir dir;
    drawKnownFrame();
    GLint alignment = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 8);

    const auto first = overlay::saveScreenshot(dir.path().c_str(), 41.25f, kW, kH);
    ASSERT_TRUE(first.ok) << first.text;
    EXPECT_EQ(first.text, dir.file("shot_0m41s250.png"));
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);

    const Png png = readPng(first.text);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.w, kW);
    ASSERT_EQ(png.h, kH);
    // The PNG is stored top row first and GL's frame bottom row first, so y = kH - 5 in the PNG
    // lies inside the red block at the frame's bottom.
    EXPECT_TRUE(rgbIs(png.at(5, kH - 5), 255, 0, 0));   // bottom-left
    EXPECT_TRUE(rgbIs(png.at(kW - 5, 5), 0, 0, 255));   // top-right
    EXPECT_TRUE(rgbIs(png.at(400, 300), 128, 128, 128));
    // Column 100 is the first one past the 100-pixel-wide red scissor, so it must be grey; this
    // catches a shift or a mirror by one column.
    EXPECT_TRUE(rgbIs(png.at(100, kH - 5), 128, 128, 128));  // the red block's right edge

    // The first file's size is kept to show that the second save at the same time leaves it alone
    // and takes the _2 name.
    const auto size = std::filesystem::file_size(first.text);
    testing_support::clearTo(0, 1, 0);
    const auto second = overlay::saveScreenshot(dir.path().c_str(), 41.25f, kW, kH);
    ASSERT_TRUE(second.ok) << second.text;
    EXPECT_EQ(second.text, dir.file("shot_0m41s250_2.png"));
    EXPECT_EQ(std::filesystem::file_size(first.text), size);
    EXPECT_TRUE(rgbIs(readPng(second.text).at(5, 5), 0, 255, 0));

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        // Both entries must be PNGs and there must be exactly two, so no .part or other temporary
        // file is left behind.
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path();  // no temporary left
        ++files;
    }
    EXPECT_EQ(files, 2);
    // Puts back GL's default pack alignment of 4 for the tests that follow.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

TEST(Screenshot, AFolderThatCannotBeWrittenNamesTheFile) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    ScratchDir dir;
    const std::string missing = dir.file("no/such/folder");
    const auto result = overlay::saveScreenshot(missing.c_str(), 1.5f, kW, kH);
    EXPECT_FALSE(result.ok);
    // The failure text must contain the full path it tried, folder and generated name together.
    EXPECT_NE(result.text.find(missing + "/shot_0m01s500.png"), std::string::npos) << result.text;

    // A zero width fails before anything is written; the text still names the file, and the folder
    // stays empty.
    const auto empty = overlay::saveScreenshot(dir.path().c_str(), 1.5f, 0, kH);
    EXPECT_FALSE(empty.ok);
    EXPECT_NE(empty.text.find("shot_0m01s500.png"), std::string::npos) << empty.text;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A shared show's traps at a shot's names: a link to the user's file at the old temporary's name
// and at the shot's own, a FIFO at the next. The shot takes the first free name; nothing is
// written through a link, nothing waits on the FIFO, no temporary is left.
TEST(Screenshot, LinksAndFifosAtItsNamesAreNeverWrittenThrough) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    ScratchDir dir, outside;
    const std::string victim = outside.file("bashrc");
    testing_support::writeFile(victim, "the user's own");
    ASSERT_EQ(symlink(victim.c_str(), dir.file("shot_0m00s000.png.part").c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), dir.file("shot_0m00s000.png").c_str()), 0);
    // Opening a FIFO for writing would block until a reader came, so the expected name skips past
    // _2 to _3.
    ASSERT_EQ(mkfifo(dir.file("shot_0m00s000_2.png").c_str(), 0600), 0);
    drawKnownFrame();
    const auto shot = overlay::saveScreenshot(dir.path().c_str(), 0, kW, kH);
    ASSERT_TRUE(shot.ok) << shot.text;
    EXPECT_EQ(shot.text, dir.file("shot_0m00s000_3.png"));
    EXPECT_TRUE(readPng(shot.text).ok);
    EXPECT_EQ(testing_support::readFile(victim), "the user's own");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 4) << "the two links, the FIFO and the shot";
}

}  // namespace
