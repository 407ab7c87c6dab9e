// Drawing flashes and skins over a known background, read back from the window.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/TestSupport.h"
#include "twod/ZYL_2D_Flash.h"
#include "z2d_test_files.h"

using testing_support::clearTo;
using testing_support::readPixel;

namespace {

void expectRgbNear(const std::array<int, 4>& px, float r, float g, float b, float tol = 2) {
    EXPECT_NEAR(px[0], r, tol) << "red";
    EXPECT_NEAR(px[1], g, tol) << "green";
    EXPECT_NEAR(px[2], b, tol) << "blue";
}

// The background 0.2, 0.4, 0.6 reads back as 51, 102, 153.
constexpr float kBg[3] = {0.2f, 0.4f, 0.6f};
constexpr float kColour[3] = {0.8f, 0.4f, 0.2f};
// This is the alpha after one update with the same value as fade-in step, since it does not exceed
// the max alpha of 1.0.
constexpr float kAlpha = 0.5f;

class FlashRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        // The shared hold clock and the background are reset before every test.
        FlashObject::lastHoldStepMs = -1e12;
        glMatrixMode(GL_MODELVIEW);
        clearTo(kBg[0], kBg[1], kBg[2]);
    }
    // A flash at alpha 0.5: one update with a fade-in step of 0.5.
    static void showAtHalf(FlashObject& f, int mode, float r, float g, float b) {
        f.reset(800, 600);
        // The colour is set before the fade-in step because setColour restores the default step.
        f.setColour(r, g, b);
        f.setFadeInStep(kAlpha);
        f.setBlendMode(mode);
        f.start();
        f.updateAt(0);
    }
};

// Source factor and destination factor of each colour-only mode, applied per channel.
float blended(int mode, float c, float d) {
    const float a = kAlpha;
    float out = 0;
    switch (mode) {
        // For example, mode 0 for red gives 0.8 × 0.5 + 0.2 = 0.6, which reads back as 153.
        case 0: out = c * a + d; break;
        case 1: out = c * a + d * (1 - c); break;
        case 2: out = c * a + d * d; break;
        case 3: out = c * a + d * (1 - a); break;
        case 4: out = c * a + d * a; break;
        case 5: out = c * (1 - c) + d * (1 - a); break;
    }
    // The framebuffer saturates at 1, so sums are clamped before being scaled to 0 to 255.
    return std::min(1.0f, out) * 255.0f;
}

TEST_F(FlashRenderTest, ColourFlashBlendsByMode) {
    for (int mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        clearTo(kBg[0], kBg[1], kBg[2]);
        FlashObject f;
        showAtHalf(f, mode, kColour[0], kColour[1], kColour[2]);
        EXPECT_TRUE(f.render());
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(readPixel(400, 300)[c], blended(mode, kColour[c], kBg[c]), 2) << "channel " << c;
        // A pixel at the window's edge shows that the flash covers the whole 800 × 600 area.
        EXPECT_NEAR(readPixel(1, 598)[0], blended(mode, kColour[0], kBg[0]), 2) << "corner";
    }
}

TEST_F(FlashRenderTest, UnsetModesKeepTheCurrentBlendFunction) {
    const int modes[] = {6, 7, 200, 255};
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        clearTo(kBg[0], kBg[1], kBg[2]);
        glBlendFunc(GL_ZERO, GL_ONE);  // keeps the background if left in force
        FlashObject f;
        showAtHalf(f, mode, 1, 1, 1);
        EXPECT_TRUE(f.render());
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(src, GL_ZERO);
        EXPECT_EQ(dst, GL_ONE);
        // 51 and 153 are the background's red and blue, so the white flash added nothing under
        // GL_ZERO, GL_ONE.
        EXPECT_NEAR(readPixel(400, 300)[0], 51, 1);
        EXPECT_NEAR(readPixel(400, 300)[2], 153, 1);
    }
    // The default blend function is put back so that later tests are unaffected.
    glBlendFunc(GL_ONE, GL_ZERO);
}

TEST_F(FlashRenderTest, RenderLeavesItsFixedStateBehind) {
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDepthMask(GL_FALSE);
    FlashObject f;
    showAtHalf(f, 0, 1, 1, 1);
    ASSERT_TRUE(f.render());
    // render leaves blending off and depth testing, lighting, colour material, 2D texturing and
    // depth writes on, whatever was set before, and leaves modelview current.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 800.0f);  // the orthographic projection stays
    // What render left on is undone here so that later tests start from a plain state.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(FlashRenderTest, DisabledFlashDrawsNothing) {
    FlashObject f;
    f.reset(800, 600);
    f.setColour(1, 1, 1);
    EXPECT_FALSE(f.render());
    // 51 is the background's red, left as it was.
    EXPECT_EQ(readPixel(400, 300)[0], 51);
}

// Skins, loaded from files made here: the texture is mirrored (first column on the right,
// first row at the bottom) and modulated by the colour.
std::array<unsigned char, 3> quadrants(int x, int y) {
    // This is a 16 × 16 image: rows below 8 are red on the left and blue on the right, and the
    // rest are green on the left and white on the right.
    if (y < 8) return x < 8 ? std::array<unsigned char, 3>{255, 0, 0}
                            : std::array<unsigned char, 3>{0, 0, 255};
    return x < 8 ? std::array<unsigned char, 3>{0, 255, 0} : std::array<unsigned char, 3>{255, 255, 255};
}

TEST_F(FlashRenderTest, SkinImageLiesMirroredAcrossTheScreen) {
    testing_support::ScratchDir dir;
    testing_support::writeJpeg(dir.file("q.jpg"), 16, 16, quadrants, 100);
    // The skin file holds one image, the JPEG's bytes as written.
    testing_support::writeFile(dir.file("q.z2d"),
                               z2d_test::skinFile(1, testing_support::readFile(dir.file("q.jpg"))));
    FlashObject f;
    f.reset(800, 600);  // the loader's order: reset forgets a loaded base
    f.setColour(1, 1, 1);
    f.loadSkinFile(dir.file("q.z2d").c_str());
    ASSERT_TRUE(f.hasBase());
    f.setFadeInStep(1.0f);
    // Mode 3 gives c × a + d × (1 − a); at alpha 1 over black it shows the texture's own colours.
    f.setBlendMode(3);
    f.start();
    f.updateAt(0);
    clearTo(0, 0, 0);
    ASSERT_TRUE(f.render());
    expectRgbNear(readPixel(600, 150), 255, 0, 0);    // bottom right: first row, first column
    expectRgbNear(readPixel(200, 150), 0, 0, 255);    // bottom left
    expectRgbNear(readPixel(600, 450), 0, 255, 0);    // top right
    expectRgbNear(readPixel(200, 450), 255, 255, 255);
}

TEST_F(FlashRenderTest, MaskDarkensBelowAndBaseIsAdded) {
    testing_support::ScratchDir dir;
    // The base is a solid 50, 100, 150 and the mask a mid-grey 128.
    const std::string base = z2d_test::solidJpeg(dir, 8, 8, 50, 100, 150);
    const std::string mask = z2d_test::solidJpeg(dir, 8, 8, 128, 128, 128);
    testing_support::writeFile(dir.file("m.z2d"), z2d_test::skinFile(2, base, mask));
    FlashObject f;
    f.reset(800, 600);
    f.setColour(0, 0, 0);  // the masked path draws in white whatever the colour
    f.loadSkinFile(dir.file("m.z2d").c_str());
    ASSERT_TRUE(f.hasMask());
    f.setFadeInStep(0.5f);
    f.setBlendMode(6);     // and ignores the mode
    f.start();
    f.updateAt(0);
    clearTo(0.4f, 0.4f, 0.4f);
    ASSERT_TRUE(f.render());
    // The background 0.4 reads 102, and the mask scales it by 128 / 255 to 51. Adding the base
    // then gives 101, 151, 201.
    const int darkened = 102 * 128 / 255;
    expectRgbNear(readPixel(400, 300), darkened + 50, darkened + 100, darkened + 150);
}

}  // namespace
