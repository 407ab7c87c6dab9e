// The persistence fade and the radial trail pass, measured in the target's texture.
#include <gtest/gtest.h>

#include <cmath>

#include "fx/capture_helpers.h"
#include "fx/RenderTarget.h"
#include "support/TestSupport.h"

using fx_test::capture;
using fx_test::captureNothing;
using fx_test::paintAll;
using fx_test::paintRect;
using fx_test::readTexel;

namespace {

class PostEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testing_support::ensureGlWindow()); }
};

TEST(PassSettings, BlendIndicesUseModuliEightAndSeven) {
    struct Case { unsigned c, d, source, dest; };
    const Case cases[] = {{8, 7, 0, 0}, {4, 5, 4, 5}, {7, 6, 7, 6}, {12, 13, 4, 6}, {17, 20, 1, 6}};
    for (const auto& k : cases) {
        RenderTarget t;
        t.setBlendIndices(99, 98, k.c, k.d);
        EXPECT_EQ(t.fadeSourceIndex(), k.source) << k.c;
        EXPECT_EQ(t.fadeDestIndex(), k.dest) << k.d;
    }
}

TEST(PassSettings, FadeAndRadialTrailSettings) {
    RenderTarget t;
    t.setFade(0.9f, 0.7f);
    EXPECT_FLOAT_EQ(t.fadeAlpha(), 1.0f - 0.9f);
    EXPECT_FLOAT_EQ(t.opacity(), 0.7f);
    t.setRadialTrail(0.6f, 0.1f, 4, 123.0f);
    EXPECT_EQ(t.radialPasses(), 4);
    EXPECT_FLOAT_EQ(t.radialStep(), 0.02f);
    EXPECT_FLOAT_EQ(t.radialDecay(), (0.6f - 0.1f) / 4.0f);
    t.setRadialTrail(0.6f, 0.1f, 0, 0.0f);  // no quads: the decay is never used
    EXPECT_EQ(t.radialPasses(), 0);
    EXPECT_TRUE(std::isfinite(t.radialDecay()));
}

TEST_F(PostEffectsTest, SetupResetsEveryPassSetting) {
    RenderTarget t;
    t.setBlendIndices(0, 0, 1, 2);
    t.setFade(0.5f, 0.9f);
    t.setRadialTrail(1, 0, 3, 0);
    t.setRadialEnabled(true);
    t.setup(64, 64, 800, 600);
    EXPECT_EQ(t.fadeSourceIndex(), 4u);
    EXPECT_EQ(t.fadeDestIndex(), 4u);
    EXPECT_FLOAT_EQ(t.fadeAlpha(), 0.03f);
    EXPECT_FLOAT_EQ(t.opacity(), 0.6f);
    EXPECT_FALSE(t.radialEnabled());
    EXPECT_EQ(t.radialPasses(), 12);
    EXPECT_FLOAT_EQ(t.radialStep(), 0.02f);
    EXPECT_FLOAT_EQ(t.radialDecay(), 0.075f);
}

// One capture paints a colour, the next only fades: the old image is scaled by the factor.
TEST_F(PostEffectsTest, PersistenceFadeScalesTheOldImage) {
    struct Case {
        const char* what;
        bool setIndices;
        unsigned c, d;
        float blur, factor;
    };
    const Case cases[] = {
        {"alpha pair, blur 0.9 keeps 90 %", true, 4, 5, 0.9f, 0.9f},
        {"set-up pair multiplies by fade alpha", false, 0, 0, 0.5f, 0.5f},
        {"blur 1 never fades", true, 4, 5, 1.0f, 1.0f},
        {"(8,7) wraps to ZERO/ZERO: black", true, 8, 7, 0.9f, 0.0f},
        {"(12,13) wraps to SRC_ALPHA/DST_ALPHA: kept", true, 12, 13, 0.5f, 1.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        RenderTarget t;
        t.setup(128, 128, 128, 128);
        t.setEnabled(true);
        if (k.setIndices) t.setBlendIndices(k.c, k.d, k.c, k.d);
        t.setFade(k.blur, 1.0f);
        capture(t, [&] { paintAll(t, 200 / 255.0f, 100 / 255.0f, 50 / 255.0f); });
        EXPECT_RGB_NEAR(readTexel(t, 64, 64), 200, 100, 50, 1);
        captureNothing(t);
        EXPECT_RGB_NEAR(readTexel(t, 64, 64), 200 * k.factor, 100 * k.factor, 50 * k.factor, 2);
        EXPECT_RGB_NEAR(readTexel(t, 1, 126), 200 * k.factor, 100 * k.factor, 50 * k.factor, 2);
    }
}

TEST_F(PostEffectsTest, TrailsDecayOverManyCaptures) {
    RenderTarget t;
    t.setup(64, 64, 64, 64);
    t.setEnabled(true);
    t.setBlendIndices(4, 5, 4, 5);
    t.setFade(0.5f, 1.0f);
    capture(t, [&] { paintAll(t, 1, 1, 1); });
    for (int i = 0; i < 3; ++i) captureNothing(t);
    EXPECT_RGB_NEAR(readTexel(t, 32, 32), 255 / 8.0, 255 / 8.0, 255 / 8.0, 2);
}

// What the radial pass makes of a texel that holds `below` in the surface and `texel` in the
// last capture, where every quad covers it: each quad with alpha above 0 gives
// (0.5 * texel)^2 + below * (1 - alpha) (blend SRC_COLOR, ONE_MINUS_SRC_ALPHA, colour 0.5).
float radialResult(int passes, float from, float to, float below, float texel) {
    float value = below, alpha = 0.3f;
    const float decay = (from - to) / float(passes);
    for (int k = 0; k < passes && alpha >= 0.5f / 255; ++k, alpha -= decay)
        value = 0.25f * texel * texel + value * (1 - alpha);
    return value * 255;
}
float radialCentre(int passes, float from, float to) { return radialResult(passes, from, to, 0, 1); }

// A white 64 x 64 square in the middle of the 512 x 512 area, then a capture that clears to
// black and runs only the radial pass.
TEST_F(PostEffectsTest, RadialPassStreaksAroundTheCentre) {
    struct Case {
        const char* what;
        bool enable;
        int passes;
        float from, to;
        float centre;
    };
    const Case cases[] = {
        {"off", false, 12, 0.9f, 0.0f, 0},
        {"defaults: four visible quads", true, 12, 0.9f, 0.0f, radialCentre(12, 0.9f, 0.0f)},
        {"0.6 to 0.1 over 4: three visible", true, 4, 0.6f, 0.1f, radialCentre(4, 0.6f, 0.1f)},
        {"no passes", true, 0, 0.6f, 0.1f, 0},
    };
    EXPECT_NEAR(radialCentre(12, 0.9f, 0.0f), 211.7f, 0.5f);
    EXPECT_NEAR(radialCentre(4, 0.6f, 0.1f), 174.3f, 0.5f);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        RenderTarget t;
        t.setup(512, 512, 512, 512);
        t.setEnabled(true);
        t.setBlendIndices(8, 7, 8, 7);  // every fade clears to black
        t.setRadialTrail(k.from, k.to, k.passes, 0);  // 0.9 to 0 over 12: the set-up values
        capture(t, [&] { paintRect(t, 224, 224, 288, 288, 1, 1, 1); });
        t.setRadialEnabled(k.enable);
        captureNothing(t);
        EXPECT_RGB_NEAR(readTexel(t, 256, 256), k.centre, k.centre, k.centre, 3);
        // Just outside the square only the more magnified quads reach.
        const auto edge = readTexel(t, 256 + 33, 256);
        if (k.centre > 0) {
            EXPECT_GT(edge[0], 40);
            EXPECT_LT(edge[0], k.centre - 20);
        } else {
            EXPECT_EQ(edge[0], 0);
        }
        EXPECT_EQ(readTexel(t, 256 + 100, 256)[0], 0);
    }
}

// The pass works on the 512 x 512 corner only, whatever the target's size.
TEST_F(PostEffectsTest, RadialPassStaysInTheLowerLeftSquare) {
    RenderTarget t;
    t.setup(800, 600, 800, 600);
    t.setEnabled(true);
    t.setBlendIndices(4, 5, 4, 5);
    t.setFade(1.0f, 1.0f);  // the fade keeps everything
    capture(t, [&] { paintAll(t, 0.4f, 0.4f, 0.4f); });
    t.setRadialEnabled(true);
    captureNothing(t);
    const float inside = radialResult(12, 0.9f, 0.0f, 0.4f, 0.4f);
    EXPECT_RGB_NEAR(readTexel(t, 100, 100), inside, inside, inside, 3);
    EXPECT_RGB_NEAR(readTexel(t, 700, 300), 102, 102, 102, 1);
    EXPECT_RGB_NEAR(readTexel(t, 100, 550), 102, 102, 102, 1);
}

}  // namespace
