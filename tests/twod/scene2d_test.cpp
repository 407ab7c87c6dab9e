/*
 * Checks Sprite2D's corner arithmetic and its load failure on their own, then draws whole Scene2D
 * scenes into the test window and reads the pixels back. Before each test the Scene2DDraw fixture
 * resets GL state, clears to grey and calls init. Its load writes packed scene bytes to a scratch
 * file and loads them. Its place sets a slot's opacity, size and position. Each test then calls
 * draw and compares pixels, allowing six steps per channel for JPEG and blending error.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "support/TestSupport.h"
#include "twod/Scene2D.h"
#include "z2d_test_files.h"

using namespace testing_support;
using z2d_test::sceneFile;

namespace {

// Picture for the draw tests, 64 pixels square when passed to jpeg. Red is top-left, green
// top-right, blue bottom-left and near-white bottom-right, with image row 0 at the top, so a
// flipped or mirrored draw puts the wrong colour in a quadrant.
std::array<unsigned char, 3> quadrants(int x, int y) {
    if (y < 32) return x < 32 ? std::array<unsigned char, 3>{220, 30, 30} : std::array<unsigned char, 3>{30, 220, 30};
    return x < 32 ? std::array<unsigned char, 3>{30, 30, 220} : std::array<unsigned char, 3>{240, 240, 240};
}

// Expects a pixel within a few steps of (r, g, b).
void expectPixel(int x, int y, int r, int g, int b) {
    // readPixel takes GL coordinates, with y counting up from the bottom, as in the GL y ranges
    // noted beside place calls.
    const auto p = readPixel(x, y);
    EXPECT_NEAR(p[0], r, 6) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, 6) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, 6) << "at " << x << "," << y;
}

class Scene2DDraw : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensureGlWindow());
        // Other objects leave lighting and colour material on; the scene does not touch them.
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_DEPTH_TEST);
        // With modulate the texture is multiplied by the current colour. A sprite tinted 0.7 grey
        // then draws 220 as 154 and 240 as 168, which is what the expectations assume.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glMatrixMode(GL_MODELVIEW);
        // 0.2 of 255 gives 51, the value g that the tests expect outside any picture.
        clearTo(0.2f, 0.2f, 0.2f);
        // Coordinates are set for an 800 by 600 screen, so a top y of 50 lands at GL y 550.
        scene.init(800, 600);
    }
    void load(const std::string& bytes) {
        writeFile(dir.file("scene.z2d"), bytes);
        scene.loadSceneFile(dir.file("scene.z2d").c_str());
    }
    // Quality 100 keeps decoded colours close to the values the tests expect.
    std::string jpeg(PixelFn fn) {
        writeJpeg(dir.file("p.jpg"), 64, 64, fn, 100);
        return readFile(dir.file("p.jpg"));
    }
    // Opacity and size are set before position. slot may be one that holds no picture.
    void place(int slot, int x, int y, int w, int h, float opacity = 1.0f) {
        scene.setSlotOpacity(opacity, slot);
        scene.setSlotSize(w, h, slot);
        scene.setSlotPosition(x, y, 0, slot);
    }
    ScratchDir dir;
    Scene2D scene;
};

}  // namespace

TEST(Sprite2D, SizeAndPositionGiveTheCornersInOrthographicSpace) {
    ScratchDir dir;
    writeSolidJpeg(dir.file("p.jpg"), 256, 256, 1, 2, 3);
    std::FILE* f = std::fopen(dir.file("p.jpg").c_str(), "rb");
    Sprite2D s;
    ASSERT_TRUE(s.loadFromStream(f, 0));
    std::fclose(f);
    // These flags and grey 0.7 are set by a successful load; the failed-load test below shows that
    // tinted stays false otherwise.
    EXPECT_TRUE(s.loaded && s.visible && s.tinted && !s.centred && !s.additive);
    EXPECT_FLOAT_EQ(s.grey, 0.7f);
    s.setScreenSize(800, 600);
    s.setSize(266, 428);
    s.setPosition(500, 166, 0);
    EXPECT_EQ(s.drawnWidth, 266);
    EXPECT_EQ(s.drawnHeight, 428);
    EXPECT_EQ(s.halfWidth, 133);
    EXPECT_EQ(s.halfHeight, 214);
    // Traced for (500, 166) with size 266 by 428 on 600 rows: x runs from 500 to 766, the top
    // flips to 600 − 166 = 434 and the bottom to 434 − 428 = 6. The corner order is top-left,
    // bottom-left, bottom-right, top-right.
    const int expected[4][2] = {{500, 434}, {500, 6}, {766, 6}, {766, 434}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.corners[i][0], expected[i][0]) << "corner " << i;
        EXPECT_EQ(s.corners[i][1], expected[i][1]) << "corner " << i;
    }
    // Position first, then size: the corners follow the new size.
    s.setPosition(10, 20, 7);
    // Corner 2, the bottom-right, becomes 10 + 128 = 138 across and 600 − 20 − 64 = 516 up.
    s.setSize(128, 64);
    EXPECT_EQ(s.corners[2][0], 138);
    EXPECT_EQ(s.corners[2][1], 600 - 20 - 64);
    EXPECT_EQ(s.z, 7);
    // Centred positions name the middle of the picture.
    s.centred = true;
    // Size is still 128 by 64 here. The left edge is 400 − 64 = 336, and the top is 300 − 32 = 268
    // rows from the top, which is GL y 332.
    s.setPosition(400, 300, 0);
    EXPECT_EQ(s.corners[0][0], 336);
    EXPECT_EQ(s.corners[0][1], 600 - 268);
}

TEST(Sprite2D, AnEmptySlotHasNoSizeAndAFailedLoadChangesNothing) {
    Sprite2D s;
    // With no picture loaded, setSize leaves the drawn size at zero.
    s.setSize(100, 100);
    EXPECT_EQ(s.drawnWidth, 0);
    EXPECT_EQ(s.drawnHeight, 0);

    ScratchDir dir;
    writeFile(dir.file("x.bin"), "no picture");
    std::FILE* f = std::fopen(dir.file("x.bin").c_str(), "rb");
    // Stderr is captured only to keep the decoder's complaint out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.loadFromStream(f, 0));
    testing::internal::GetCapturedStderr();
    std::fclose(f);
    EXPECT_FALSE(s.loaded);
    EXPECT_FALSE(s.tinted);
    EXPECT_TRUE(s.pixels.empty());
}

TEST_F(Scene2DDraw, PictureFillsItsCornersUprightAndNothingOutside) {
    load(sceneFile({{"pic", 0, jpeg(quadrants)}}));
    place(0, 100, 50, 200, 200);  // x 100..300, GL y 350..550
    scene.draw();
    const int g = 51;  // the clear colour
    expectPixel(150, 500, 154, 21, 21);    // top-left quadrant: red, tinted 0.7
    expectPixel(250, 500, 21, 154, 21);    // top-right: green
    expectPixel(150, 400, 21, 21, 154);    // bottom-left: blue
    expectPixel(250, 400, 168, 168, 168);  // bottom-right: white
    expectPixel(101, 548, 154, 21, 21);    // just inside the top-left corner
    expectPixel(298, 352, 168, 168, 168);  // just inside the bottom-right corner
    // The picture covers x 100..300 and GL y 350..550. These four probes sit two pixels outside
    // each edge and must show the clear colour.
    expectPixel(98, 500, g, g, g);
    expectPixel(302, 500, g, g, g);
    expectPixel(150, 552, g, g, g);
    expectPixel(150, 348, g, g, g);
}

TEST_F(Scene2DDraw, HigherSlotsCoverLowerOnesAndUnnamedOrTransparentSlotsShowNothing) {
    writeSolidJpeg(dir.file("r.jpg"), 32, 32, 250, 0, 0);
    writeSolidJpeg(dir.file("g.jpg"), 32, 32, 0, 250, 0);
    writeSolidJpeg(dir.file("b.jpg"), 32, 32, 0, 0, 250);
    load(sceneFile({{"top", 1, readFile(dir.file("g.jpg"))},
                    {"under", 0, readFile(dir.file("r.jpg"))},
                    {"ghost", 2, readFile(dir.file("b.jpg"))}}));
    place(0, 100, 100, 100, 100);
    place(1, 100, 100, 100, 100);
    place(2, 400, 100, 100, 100, 0.0f);  // opacity 0: fully transparent
    place(5, 600, 100, 100, 100);        // never loaded
    scene.draw();
    // Slot 1 is drawn over slot 0 in the same place, so green 250 × 0.7 = 175 shows. Slot 2 has a
    // picture but opacity 0, and slot 5 was placed but never loaded, so both show the background.
    expectPixel(150, 450, 0, 175, 0);
    expectPixel(450, 450, 51, 51, 51);
    expectPixel(650, 450, 51, 51, 51);
}
