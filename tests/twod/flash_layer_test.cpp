// Layers: set-up, readiness, capture through beginLayer/endLayer and drawing by render().
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/TestSupport.h"
#include "twod/ZYL_2D_Flash.h"

using testing_support::clearTo;
using testing_support::readPixel;

namespace {

class FlashLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        // Each test starts with the modelview matrix current.
        glMatrixMode(GL_MODELVIEW);
    }
    static void setUpLayer(FlashObject& layer, float size = 256) {
        // The next test reads these settings back: a viewport width of 800, fade indices 4 and 5,
        // the 0.9 coming back as a fade alpha of 0.1, and an opacity of 0.5.
        layer.setupLayer(3, size, size, 800, 600, 1, 2, 4, 5, 0.9f, 0.5f);
    }
    static void nameLayer(FlashObject& layer) {
        layer.setSceneName("scene1");
        layer.setCameraName("camera1");
    }
};

// Paints the whole capture in one flat colour, whatever state the passes left.
void paintCapture(float w, float h, float r, float g, float b) {
    // Blending, texturing, lighting and depth testing are switched off so that the rectangle
    // writes exactly the given colour.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // The viewport is the capture's size, and the unit orthographic projection makes glRectf(0, 0,
    // 1, 1) cover all of it.
    glViewport(0, 0, GLsizei(w), GLsizei(h));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(r, g, b, 1);
    glRectf(0, 0, 1, 1);
}

TEST_F(FlashLayerTest, SetupMakesADisabledTargetWithTheGivenSettings) {
    FlashObject layer;
    // The window is red before setup and reads red 0 at the end, so setupLayer leaves the window
    // cleared.
    clearTo(1, 0, 0);
    setUpLayer(layer);
    EXPECT_TRUE(layer.isLayer());
    // A new layer stays off until it is toggled.
    EXPECT_FALSE(layer.layerOn());
    const RenderTarget& t = layer.renderTarget();
    EXPECT_TRUE(t.created());
    EXPECT_FALSE(t.isEnabled());
    EXPECT_FLOAT_EQ(layer.layerWidth(), 256);
    EXPECT_FLOAT_EQ(layer.layerHeight(), 256);
    EXPECT_EQ(t.viewportWidth(), 800);
    EXPECT_EQ(t.fadeSourceIndex(), 4u);
    EXPECT_EQ(t.fadeDestIndex(), 5u);
    EXPECT_NEAR(t.fadeAlpha(), 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(t.opacity(), 0.5f);
    EXPECT_EQ(readPixel(400, 300)[0], 0) << "the window was cleared";
}

TEST_F(FlashLayerTest, ReadyOnlyWithEnabledTargetAndBothNames) {
    struct Case { bool enable; const char* scene; const char* camera; bool ready; };
    // A layer is ready only with an enabled target and non-empty scene and camera names; each
    // failing case removes one of these.
    const Case cases[] = {
        {true, "scene1", "camera1", true},
        {false, "scene1", "camera1", false},
        {true, "", "camera1", false},
        {true, "scene1", "", false},
    };
    for (const auto& k : cases) {
        FlashObject layer;
        setUpLayer(layer, 64);
        layer.setSceneName(k.scene);
        layer.setCameraName(k.camera);
        layer.setLayerEnabled(k.enable);
        layer.start();
        EXPECT_EQ(layer.layerReady(), k.ready);
        // beginLayer answers as layerReady does, and when it succeeds it must be paired with
        // endLayer to get back to the main context.
        EXPECT_EQ(layer.beginLayer(), k.ready);
        if (k.ready) layer.endLayer();
        // In every case the main GL context is current afterwards.
        EXPECT_EQ(platform::currentContext(), platform::mainContext());
        // render draws only a ready layer.
        EXPECT_EQ(layer.render(), k.ready);
    }
}

TEST_F(FlashLayerTest, ToggleFlipsLayerOnAndTheTarget) {
    FlashObject layer;
    setUpLayer(layer, 64);
    layer.toggleLayer();
    EXPECT_TRUE(layer.layerOn());
    EXPECT_TRUE(layer.renderTarget().isEnabled());
    // setLayerEnabled touches only the target and leaves layerOn alone. toggleLayer flips layerOn
    // and sets the target to match it, so here the target ends disabled.
    layer.setLayerEnabled(false);
    EXPECT_TRUE(layer.layerOn());
    EXPECT_FALSE(layer.renderTarget().isEnabled());
    layer.toggleLayer();
    EXPECT_FALSE(layer.layerOn());
    EXPECT_FALSE(layer.renderTarget().isEnabled());
}

TEST_F(FlashLayerTest, CapturedSceneIsAddedWithTheLayersOpacity) {
    FlashObject layer;
    setUpLayer(layer);  // strength 0.5
    nameLayer(layer);
    layer.toggleLayer();
    layer.start();
    ASSERT_TRUE(layer.beginLayer());
    // Between beginLayer and endLayer, drawing goes to the layer's own context.
    EXPECT_NE(platform::currentContext(), platform::mainContext());
    paintCapture(layer.layerWidth(), layer.layerHeight(), 0.8f, 0.6f, 0.4f);
    layer.endLayer();
    EXPECT_EQ(platform::currentContext(), platform::mainContext());
    clearTo(0, 0, 0);
    EXPECT_TRUE(layer.render());
    const auto px = readPixel(400, 300);
    // The capture colour times opacity 0.5 is added to black: 0.4 × 255 = 102, 0.3 × 255 = 76.5
    // and 0.2 × 255 = 51.
    EXPECT_NEAR(px[0], 102, 2);
    EXPECT_NEAR(px[1], 76.5, 2);
    EXPECT_NEAR(px[2], 51, 2);
}

TEST_F(FlashLayerTest, SetRectMovesTheLayerOnTheScreen) {
    FlashObject layer;
    setUpLayer(layer, 64);
    // On a layer, setRect moves the target's viewport and also sets the object's extent.
    layer.setRect(10, 20, 300, 200);
    EXPECT_EQ(layer.renderTarget().viewportX(), 10);
    EXPECT_EQ(layer.renderTarget().viewportY(), 20);
    EXPECT_EQ(layer.renderTarget().viewportWidth(), 300);
    EXPECT_EQ(layer.renderTarget().viewportHeight(), 200);
    EXPECT_FLOAT_EQ(layer.width(), 300);

    FlashObject flash;  // not a layer: only the extent is kept
    flash.setRect(10, 20, 300, 200);
    EXPECT_EQ(flash.renderTarget().viewportX(), 0);
    EXPECT_FLOAT_EQ(flash.height(), 200);
}

TEST_F(FlashLayerTest, RepeatedSetupFreesTheOldTexture) {
    FlashObject layer;
    setUpLayer(layer, 64);
    GLuint previous = layer.renderTarget().texture();
    for (int reload = 0; reload < 3; ++reload) {
        setUpLayer(layer, 64);
        const GLuint now = layer.renderTarget().texture();
        EXPECT_TRUE(glIsTexture(now));
        // A reload may reuse the same texture name, so only a changed name is checked for having
        // been deleted.
        if (now != previous) {
            EXPECT_FALSE(glIsTexture(previous)) << "reload " << reload;
        }
        previous = now;
    }
}

TEST_F(FlashLayerTest, ImpossibleLayerSizesLeaveTheLayerDark) {
    // The sizes tried are zero, negative, too large and NaN.
    const float sizes[] = {0.0f, -64.0f, 1e20f, std::nanf("")};
    for (float size : sizes) {
        SCOPED_TRACE(size);
        FlashObject layer;
        testing::internal::CaptureStderr();
        setUpLayer(layer, size);
        const std::string err = testing::internal::GetCapturedStderr();
        // Each bad size is reported on stderr with a message containing "cannot be made".
        EXPECT_NE(err.find("cannot be made"), std::string::npos) << err;
        nameLayer(layer);
        layer.toggleLayer();
        layer.start();
        EXPECT_FALSE(layer.layerReady());
        EXPECT_FALSE(layer.beginLayer());
        EXPECT_EQ(platform::currentContext(), platform::mainContext());
        // endLayer is still called after the failed beginLayer, and the layer still draws nothing.
        layer.endLayer();
        EXPECT_FALSE(layer.render());
    }
}

}  // namespace
