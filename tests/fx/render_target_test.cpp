// Render targets on a real GL context: capture and draw, the separation of the target's context
// from the window's, release, and sizes that cannot be made.
#include <gtest/gtest.h>

#include <cstring>

#include "fx/capture_helpers.h"
#include "fx/RenderTarget.h"
#include "support/TestSupport.h"

using fx_test::capture;
using fx_test::paintAll;
using testing_support::clearTo;
using testing_support::readPixel;

namespace {

// Each test needs a current GL window context before it starts, so SetUp asserts that
// ensureGlWindow succeeded and a test without a window fails at once rather than drawing nowhere.
class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testing_support::ensureGlWindow()); }
};

TEST_F(RenderTargetTest, SetupLeavesTargetCreatedDisabledWithDefaults) {
    RenderTarget t;
    EXPECT_FALSE(t.created());
    // The first pair is the texture size and the second the viewport size, as the getters below
    // show; after setup the target exists but stays switched off, with opacity 0.6 and fade alpha
    // 0.03.
    t.setup(256, 128, 800, 600);
    EXPECT_TRUE(t.created());
    EXPECT_FALSE(t.isEnabled());
    EXPECT_EQ(t.textureWidth(), 256);
    EXPECT_EQ(t.textureHeight(), 128);
    EXPECT_EQ(t.viewportWidth(), 800);
    EXPECT_EQ(t.viewportHeight(), 600);
    EXPECT_FLOAT_EQ(t.opacity(), 0.6f);
    EXPECT_FLOAT_EQ(t.fadeAlpha(), 0.03f);
    EXPECT_TRUE(glIsTexture(t.texture()));
    // Setup must hand the window's context back, or every later GL call in the test would go to
    // the target's context.
    EXPECT_EQ(platform::currentContext(), platform::mainContext());
}

// However many targets there are, they capture in one context besides the window's (each of its
// own costs a software renderer tens of megabytes), and each keeps its own picture there.
TEST_F(RenderTargetTest, EveryTargetCapturesInOneContextWithItsOwnPicture) {
    // Red, green and blue targets; seen keeps the context that was current inside each target's
    // capture.
    RenderTarget targets[3];
    const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    void* seen[3] = {};
    for (int i = 0; i < 3; ++i) {
        targets[i].setup(64, 64, 800, 600);
        targets[i].setEnabled(true);
        // The second value acts as the opacity used by draw (see the opacity test), so at 1 the
        // pixel read back is 255 times the painted colour.
        targets[i].setFade(0.0f, 1.0f);
        capture(targets[i], [&] {
            seen[i] = platform::currentContext();
            paintAll(targets[i], colours[i][0], colours[i][1], colours[i][2]);
        });
    }
    // The first capture ran outside the window's context, and the other two ran in that same one,
    // so all three share a single capture context.
    EXPECT_NE(seen[0], platform::mainContext());
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The window is cleared to black before each draw so the pixel holds only what this target
        // adds; (400, 300) is the centre of the 800 x 600 viewport.
        clearTo(0, 0, 0);
        targets[i].draw();
        EXPECT_RGB_NEAR(readPixel(400, 300), 255 * colours[i][0], 255 * colours[i][1], 255 * colours[i][2], 2);
    }
}

// Opacity 0 adds nothing, 1 adds the full image, in between it scales it.
TEST_F(RenderTargetTest, CapturedImageIsAddedOverTheWindowWithOpacity) {
    RenderTarget t;
    t.setup(256, 256, 800, 600);
    t.setEnabled(true);
    // Worked example: paint (0.8, 0.4, 0.2) is 204, 102, 51 in bytes; at opacity 0.5 draw should
    // add 102, 51 and 25.5, give or take 2.
    const float opacities[] = {0.0f, 0.5f, 1.0f};
    for (float opacity : opacities) {
        SCOPED_TRACE(opacity);
        t.setFade(0.0f, opacity);
        capture(t, [&] { paintAll(t, 0.8f, 0.4f, 0.2f); });
        // The capture helper must leave the window's context current before the test clears and
        // draws.
        EXPECT_EQ(platform::currentContext(), platform::mainContext());
        clearTo(0, 0, 0);
        t.draw();
        EXPECT_RGB_NEAR(readPixel(400, 300), 204 * opacity, 102 * opacity, 51 * opacity, 2);
        // A pixel near a corner as well as the centre shows the image covers the whole viewport.
        EXPECT_RGB_NEAR(readPixel(5, 595), 204 * opacity, 102 * opacity, 51 * opacity, 2);
    }
}

TEST_F(RenderTargetTest, DrawCoversOnlyTheViewportRectangle) {
    RenderTarget t;
    t.setup(64, 64, 800, 600);
    t.setEnabled(true);
    t.setFade(0.0f, 1.0f);
    // x, y, width, height: the image should cover x 100 to 299 and y 50 to 149, so the three reads
    // after the first lie just outside it and must be exactly black.
    t.setViewport(100, 50, 200, 100);
    capture(t, [&] { paintAll(t, 1, 1, 1); });
    clearTo(0, 0, 0);
    t.draw();
    EXPECT_RGB_NEAR(readPixel(200, 100), 255, 255, 255, 2);
    EXPECT_RGB_NEAR(readPixel(99, 100), 0, 0, 0, 0);
    EXPECT_RGB_NEAR(readPixel(301, 100), 0, 0, 0, 0);
    EXPECT_RGB_NEAR(readPixel(200, 151), 0, 0, 0, 0);
}

// The target is set up but never enabled, so beginCapture leaves the window's context current and
// the green clear lands in the window.
TEST_F(RenderTargetTest, DisabledTargetIgnoresEveryFrameOperation) {
    RenderTarget t;
    t.setup(64, 64, 800, 600);
    clearTo(0, 0, 0);
    t.beginCapture();
    EXPECT_EQ(platform::currentContext(), platform::mainContext());
    glClearColor(0, 1, 0, 1);  // goes to the window, as the loader relies on
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    t.endCapture();
    t.makeMainCurrent();
    t.draw();
    // Draw of a disabled target adds nothing, so the pixel stays exactly green (tolerance 0).
    EXPECT_RGB_NEAR(readPixel(10, 10), 0, 255, 0, 0);
}

// Everything of the window's context that a capture could disturb.
struct WindowState {
    // x, y, width and height as GL_VIEWPORT returns them.
    GLint viewport[4];
    // The framebuffer field holds the bound framebuffer, so a capture framebuffer left bound in
    // the window's context would show up here.
    GLint blendSrc, blendDst, matrixMode, textureBinding, framebuffer, drawBuffer;
    GLboolean blend, cull, depthTest, lighting, colourMaterial, fog, texture2D, genS, genT, depthMask;
    GLfloat projection[16], modelview[16], clearColour[4], colour[4];
};

WindowState readWindowState() {
    WindowState s;
    // Zeroing first makes any field a query leaves unwritten compare equal as zero in both
    // snapshots instead of as garbage.
    std::memset(&s, 0, sizeof s);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &s.blendDst);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.textureBinding);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
    glGetIntegerv(GL_DRAW_BUFFER, &s.drawBuffer);
    s.blend = glIsEnabled(GL_BLEND);
    s.cull = glIsEnabled(GL_CULL_FACE);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.lighting = glIsEnabled(GL_LIGHTING);
    s.colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
    s.fog = glIsEnabled(GL_FOG);
    s.texture2D = glIsEnabled(GL_TEXTURE_2D);
    s.genS = glIsEnabled(GL_TEXTURE_GEN_S);
    s.genT = glIsEnabled(GL_TEXTURE_GEN_T);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    return s;
}

// Arrays are compared element by element with the index in the message; floats use
// EXPECT_FLOAT_EQ, which allows a few units of last-place difference.
void expectSameState(const WindowState& a, const WindowState& b) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.viewport[i], b.viewport[i]) << "viewport " << i;
    EXPECT_EQ(a.blendSrc, b.blendSrc);
    EXPECT_EQ(a.blendDst, b.blendDst);
    EXPECT_EQ(a.matrixMode, b.matrixMode);
    EXPECT_EQ(a.textureBinding, b.textureBinding);
    EXPECT_EQ(a.framebuffer, b.framebuffer);
    EXPECT_EQ(a.drawBuffer, b.drawBuffer);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.cull, b.cull);
    EXPECT_EQ(a.depthTest, b.depthTest);
    EXPECT_EQ(a.lighting, b.lighting);
    EXPECT_EQ(a.colourMaterial, b.colourMaterial);
    EXPECT_EQ(a.fog, b.fog);
    EXPECT_EQ(a.texture2D, b.texture2D);
    EXPECT_EQ(a.genS, b.genS);
    EXPECT_EQ(a.genT, b.genT);
    EXPECT_EQ(a.depthMask, b.depthMask);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(a.projection[i], b.projection[i]) << "projection " << i;
        EXPECT_FLOAT_EQ(a.modelview[i], b.modelview[i]) << "modelview " << i;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(a.clearColour[i], b.clearColour[i]) << "clear colour " << i;
        EXPECT_FLOAT_EQ(a.colour[i], b.colour[i]) << "colour " << i;
    }
}

// Every tracked window state is set to a non-default value and snapshotted, then two capture
// frames change the same states; afterwards the snapshot and a window pixel must be unchanged.
TEST_F(RenderTargetTest, CaptureLeavesTheWindowsStateAndPixelsAlone) {
    RenderTarget t;
    t.setup(512, 512, 800, 600);
    t.setEnabled(true);
    t.setRadialEnabled(true);
    // A texture of the test's own is bound so the saved binding is a non-zero name that a capture
    // rebinding textures would disturb.
    GLuint own = 0;
    glGenTextures(1, &own);
    glBindTexture(GL_TEXTURE_2D, own);

    clearTo(0.2f, 0.4f, 0.6f);
    glPushAttrib(GL_ALL_ATTRIB_BITS);  // given back to the other tests at the end
    // Read after the clear and before any state change, to prove at the end that the captures drew
    // nothing into the window.
    const auto before = readPixel(700, 500);
    glViewport(10, 20, 300, 200);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_DST_ALPHA);
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -0.75, 0.75, 1, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, -3);
    glRotatef(30, 0, 1, 0);
    glMatrixMode(GL_TEXTURE);  // a matrix mode no pass uses
    glClearColor(0.3f, 0.1f, 0.7f, 0.5f);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    // Snapshot taken after all changes, so it is what the window must hold after the captures.
    const WindowState expected = readWindowState();

    // Two frames, so the second beginCapture starts from whatever the first left behind, and the
    // window must survive both.
    for (int frame = 0; frame < 2; ++frame) {
        t.beginCapture();
        // A scene that changes everything it can.
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glBlendFunc(GL_ONE, GL_ZERO);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-5, 5, -5, 5, -5, 5);
        glViewport(1, 2, 3, 4);
        glColor4f(1, 1, 0, 1);
        paintAll(t, 1, 1, 0);
        t.endCapture();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "in the target's context";
        t.makeMainCurrent();
    }
    EXPECT_EQ(platform::currentContext(), platform::mainContext());
    expectSameState(expected, readWindowState());
    EXPECT_EQ(readPixel(700, 500), before);
    glDeleteTextures(1, &own);
    // glPushAttrib saves no matrices, so after the pop the projection and modelview matrices are
    // reset by hand and the window cleared for later tests.
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    clearTo(0, 0, 0);
}

// State set inside one capture must still be there in the next, while the window's context never
// receives it.
TEST_F(RenderTargetTest, CaptureStateCarriesOverFromCaptureToCapture) {
    RenderTarget t;
    t.setup(64, 64, 64, 64);
    t.setEnabled(true);
    capture(t, [] {
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glEnable(GL_CULL_FACE);
        glLineWidth(3.0f);
        glShadeModel(GL_FLAT);
    });
    GLfloat mainClear[4];
    // The window's clear colour, read after the first capture, must not be the capture's (checked
    // at the end against 0.5).
    glGetFloatv(GL_COLOR_CLEAR_VALUE, mainClear);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

    GLfloat clearColour[4] = {}, lineWidth = 0;
    GLint shade = 0;
    GLboolean cull = GL_FALSE;
    capture(t, [&] {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glGetFloatv(GL_LINE_WIDTH, &lineWidth);
        glGetIntegerv(GL_SHADE_MODEL, &shade);
        cull = glIsEnabled(GL_CULL_FACE);
    });
    EXPECT_FLOAT_EQ(clearColour[1], 0.5f);
    EXPECT_FLOAT_EQ(clearColour[2], 0.75f);
    EXPECT_FLOAT_EQ(lineWidth, 3.0f);
    EXPECT_EQ(shade, GL_FLAT);
    EXPECT_TRUE(cull);
    EXPECT_NE(mainClear[1], 0.5f);
}

// Release on a target never set up, and a second release after a real one, must both leave it
// uncreated; the real release also deletes the texture and returns to the window's context.
TEST_F(RenderTargetTest, ReleaseIsSafeWhenNeverSetUpAndWhenRepeated) {
    RenderTarget never;
    never.release();
    never.release();
    EXPECT_FALSE(never.created());

    RenderTarget t;
    t.setup(64, 64, 800, 600);
    const GLuint texture = t.texture();
    ASSERT_TRUE(glIsTexture(texture));
    t.release();
    EXPECT_FALSE(t.created());
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(platform::currentContext(), platform::mainContext());
    t.release();
    EXPECT_FALSE(t.created());
}

TEST_F(RenderTargetTest, ReleaseThenSetupMakesAFreshWorkingSurface) {
    RenderTarget t;
    t.setup(64, 64, 800, 600);
    const GLuint first = t.texture();
    t.release();
    t.setup(128, 128, 800, 600);
    EXPECT_TRUE(t.created());
    EXPECT_TRUE(glIsTexture(t.texture()));
    // GL may reuse a freed texture name, so the old name is checked gone only when the new one
    // differs.
    if (t.texture() != first) {
        EXPECT_FALSE(glIsTexture(first));
    }
    t.setEnabled(true);
    t.setFade(0.0f, 1.0f);
    capture(t, [&] { paintAll(t, 0, 0, 1); });
    clearTo(0, 0, 0);
    t.draw();
    EXPECT_RGB_NEAR(readPixel(400, 300), 0, 0, 255, 2);
}

// Setting up again without release must free the first surface; the same name-reuse caveat
// applies.
TEST_F(RenderTargetTest, SetupAgainWithoutReleaseFreesTheFirstSurface) {
    RenderTarget t;
    t.setup(64, 64, 800, 600);
    const GLuint first = t.texture();
    t.setup(64, 64, 800, 600);
    EXPECT_TRUE(t.created());
    if (t.texture() != first) {
        EXPECT_FALSE(glIsTexture(first));
    }
}

TEST_F(RenderTargetTest, ImpossibleSizesAreRefusedWithAMessage) {
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    // Zero, negative, one past GL_MAX_TEXTURE_SIZE, and a height of 2 to the 30th.
    const int sizes[][2] = {{0, 64}, {64, 0}, {-5, 64}, {64, -1}, {maxTexture + 1, 64},
                            {64, 1 << 30}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        RenderTarget t;
        // Stderr is captured around setup alone, so the text checked is only what a refused size
        // prints.
        testing::internal::CaptureStderr();
        t.setup(size[0], size[1], 800, 600);
        const std::string err = testing::internal::GetCapturedStderr();
        // A refused size leaves the target uncreated with texture width 0 and a message containing
        // "cannot be made".
        EXPECT_FALSE(t.created());
        EXPECT_NE(err.find("cannot be made"), std::string::npos) << err;
        EXPECT_EQ(t.textureWidth(), 0);
        // Even switched on, a target without a surface does nothing.
        t.setEnabled(true);
        t.beginCapture();
        EXPECT_EQ(platform::currentContext(), platform::mainContext());
        t.endCapture();
        t.draw();
        t.release();
    }
}

// Floats become ints by truncation toward zero: 1.9 gives 1, -2.7 gives -2, 800.5 gives 800, and
// 1e30, beyond the int range, is expected to give 0.
TEST_F(RenderTargetTest, ViewportValuesAreTruncatedSafely) {
    RenderTarget t;
    t.setViewport(1.9f, -2.7f, 800.5f, 1e30f);
    EXPECT_EQ(t.viewportX(), 1);
    EXPECT_EQ(t.viewportY(), -2);
    EXPECT_EQ(t.viewportWidth(), 800);
    EXPECT_EQ(t.viewportHeight(), 0);
}

}  // namespace
