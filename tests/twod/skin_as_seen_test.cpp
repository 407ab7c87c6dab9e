// A skin packed "as seen" shows on screen as an image viewer shows its picture, with its mask
// taken as white = opaque.
#include <gtest/gtest.h>

#include "common/SkinAsSeen.h"
#include "support/TestSupport.h"
#include "twod/ZYL_2D_Flash.h"

using namespace testing_support;

namespace {

std::array<unsigned char, 3> quadrants(int x, int y) {
    if (y < 8) return x < 8 ? std::array<unsigned char, 3>{200, 40, 40} : std::array<unsigned char, 3>{40, 200, 40};
    return x < 8 ? std::array<unsigned char, 3>{40, 40, 200} : std::array<unsigned char, 3>{200, 200, 40};
}

// The usual convention: the left half opaque (white), the right half lets the background show.
std::array<unsigned char, 3> leftHalfOpaque(int x, int) {
    const unsigned char v = x < 8 ? 255 : 0;
    return {v, v, v};
}

void expectRgbNear(const std::array<int, 4>& px, int r, int g, int b) {
    EXPECT_NEAR(px[0], r, 12) << "red";
    EXPECT_NEAR(px[1], g, 12) << "green";
    EXPECT_NEAR(px[2], b, 12) << "blue";
}

// Loads the skin file into a full-screen skin at full strength and draws it over the background.
void drawSkin(const std::string& file) {
    FlashObject f;
    f.reset(800, 600);
    f.setColour(1, 1, 1);
    f.loadSkinFile(file.c_str());
    f.setFadeInStep(1.0f);
    f.setBlendMode(4);  // plain alpha blending: at full strength the picture alone
    f.start();
    f.updateAt(0);
    clearTo(0.2f, 0.4f, 0.6f);
    ASSERT_TRUE(f.render());
}

}  // namespace

TEST(SkinAsSeen, APictureShowsAsAViewerShowsItAndItsMaskIsWhiteForOpaque) {
    ASSERT_TRUE(ensureGlWindow());
    ScratchDir dir;
    writeJpeg(dir.file("picture.jpg"), 16, 16, quadrants, 100);
    writeJpeg(dir.file("mask.jpg"), 16, 16, leftHalfOpaque, 100);

    ASSERT_TRUE(packSkin(dir.file("plain.z2d"), dir.file("picture.jpg"), "", true));
    drawSkin(dir.file("plain.z2d"));
    expectRgbNear(readPixel(200, 450), 200, 40, 40);  // top left
    expectRgbNear(readPixel(600, 450), 40, 200, 40);  // top right
    expectRgbNear(readPixel(200, 150), 40, 40, 200);  // bottom left
    expectRgbNear(readPixel(600, 150), 200, 200, 40);

    ASSERT_TRUE(packSkin(dir.file("masked.z2d"), dir.file("picture.jpg"), dir.file("mask.jpg"), true));
    drawSkin(dir.file("masked.z2d"));
    expectRgbNear(readPixel(200, 450), 200, 40, 40);
    expectRgbNear(readPixel(200, 150), 40, 40, 200);
    expectRgbNear(readPixel(600, 450), 51, 102, 153);  // the background
    expectRgbNear(readPixel(600, 150), 51, 102, 153);
}

TEST(SkinAsSeen, UnreadablePicturesAreNamedAndTheSkinFileIsUntouched) {
    ScratchDir dir;
    writeSolidJpeg(dir.file("good.jpg"), 8, 8, 1, 2, 3);
    writeFile(dir.file("text.jpg"), "not a picture");
    writeFile(dir.file("skin.z2d"), "old");
    for (const std::string& bad : {dir.file("absent.jpg"), dir.file("text.jpg"), std::string("/dev/zero")}) {
        for (bool asSeen : {false, true}) {
            SCOPED_TRACE(bad + (asSeen ? " as seen" : ""));
            testing::internal::CaptureStderr();
            EXPECT_FALSE(packSkin(dir.file("skin.z2d"), dir.file("good.jpg"), bad, asSeen));
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find(bad), std::string::npos) << err;
            EXPECT_EQ(readFile(dir.file("skin.z2d")), "old");
        }
    }
}
