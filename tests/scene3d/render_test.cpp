// Pictures: the view rectangle, background, cameras, animation, emitters, the glow pass and the
// GL state left behind, read back from a real Mesa context.

#include "SceneFixture.h"

namespace scenetest {
namespace {

// Without the show's time each update is a nominal frame of 1/60 s: `ms` of scene time.
void runFor(int ms) {
    for (int frames = (ms * 60 + 999) / 1000; frames > 0; --frames) zylUpdate();
}

TEST_F(SceneEngine, DrawsInsideTheRectangleOnlyWithTheBackgroundColour) {
    load(TWO_SCENES);
    zylEnableScene("red");
    zylSetActiveCamera("front");
    testing_support::clearTo(0, 1, 0);
    zylDefineViewRect(100, 50, 300, 200, 1.5f);
    zylRender(0);
    EXPECT_TRUE(near(rgbAt(102, 52), {255, 0, 0})) << "the background inside";
    EXPECT_TRUE(near(rgbAt(250, 150), {0, 0, 255})) << "the block in the middle";
    for (auto [x, y] : {std::pair{98, 52}, {102, 48}, {402, 150}, {250, 252}, {700, 500}})
        EXPECT_TRUE(near(rgbAt(x, y), {0, 255, 0})) << "outside at " << x << "," << y;
}

TEST_F(SceneEngine, TheRectangleStaysUntilChangedAndSceneAndCameraStaySelected) {
    load(TWO_SCENES);
    zylEnableScene("red");
    zylSetActiveCamera("front");
    zylDefineViewRect(0, 0, 400, 300, 1.0f);
    testing_support::clearTo(0, 1, 0);
    zylRender(0);
    zylUpdate();
    testing_support::clearTo(0, 1, 0);
    zylRender(0);
    EXPECT_TRUE(near(rgbAt(200, 150), {0, 0, 255}));
    EXPECT_TRUE(near(rgbAt(500, 400), {0, 255, 0}));
}

// The background's alpha decides how much of the old picture it covers: a layer keeps trails,
// and a scene without a background leaves the show's 2D backdrop in place.
TEST_F(SceneEngine, BackgroundAlphaCoversTheOldPictureByThatMuch) {
    const struct {
        const char* background;
        Rgb picture, glow;
    } cases[] = {
        {R"(background="1 0 0")", {255, 0, 0}, {0, 0, 0}},
        {R"(background="1 0 0 0.5")", {128, 128, 0}, {0, 128, 0}},
        {"", {0, 255, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        load(std::string("<scene name=\"s\" ") + c.background + " />");
        for (int mode : {0, 1}) {
            testing_support::clearTo(0, 1, 0);
            renderWhole(mode);
            EXPECT_TRUE(near(rgbAt(400, 300), mode == 0 ? c.picture : c.glow, 3))
                << c.background << " mode " << mode << ": " << rgbAt(400, 300)[0] << " " << rgbAt(400, 300)[1];
        }
    }
}

TEST_F(SceneEngine, SwitchingCamerasChangesThePicture) {
    load(TWO_SCENES);
    zylEnableScene("red");
    zylSetActiveCamera("front");
    renderWhole();
    EXPECT_TRUE(near(rgbAt(400, 300), {0, 0, 255}));
    zylSetActiveCamera("away");
    renderWhole();
    EXPECT_TRUE(near(rgbAt(400, 300), {255, 0, 0})) << "looking away: only the background";
    // A camera of another scene leaves this scene with its own first camera.
    zylSetActiveCamera("look");
    renderWhole();
    EXPECT_TRUE(near(rgbAt(400, 300), {0, 0, 255}));
    // A camera made for every scene works here, in the scene's units.
    zylSetActiveCamera("roam");
    renderWhole();
    EXPECT_FALSE(near(rgbAt(400, 300), {255, 0, 0})) << "the orbit looks at the scene's centre";
}

// The engine names the camera it draws the selected scene through, so the show can name it too.
TEST_F(SceneEngine, TellsTheCameraTheSceneIsDrawnThrough) {
    load(TWO_SCENES);
    EXPECT_STREQ(zylCameraInUse(), "front") << "the first scene, through its first camera";
    struct Step {
        const char *scene, *camera, *inUse;
    };
    const Step steps[] = {
        {"red", "away", "away"},     {"night", nullptr, "look"},   // another scene's camera does not apply
        {"red", nullptr, "away"},    {"red", "roam", "roam"},      // a camera made for every scene does
        {"night", nullptr, "roam"},  {"night", "look", "look"},    {"red", nullptr, "front"},
    };
    for (const Step& s : steps) {
        zylEnableScene(s.scene);
        if (s.camera) zylSetActiveCamera(s.camera);
        EXPECT_STREQ(zylCameraInUse(), s.inUse) << s.scene << " " << (s.camera ? s.camera : "");
    }
    load("<scene name=\"bare\" />");
    EXPECT_STREQ(zylCameraInUse(), "") << "a scene without cameras: its default view";
}

TEST_F(SceneEngine, UpdatesAdvanceTheAnimationAndFrameSpeedZeroHoldsIt) {
    load(TWO_SCENES);
    zylEnableScene("red");
    zylSetActiveCamera("front");
    renderWhole();
    const auto first = grab(0, 0, 800, 600);
    renderWhole();
    EXPECT_EQ(differingPixels(first, grab(0, 0, 800, 600)), 0) << "no update: the same picture";
    runFor(200);
    renderWhole();
    const auto moved = grab(0, 0, 800, 600);
    EXPECT_GT(differingPixels(first, moved), 200) << "the knot turned";

    zylSetFrameSpeed("pepe", 0);
    runFor(200);
    renderWhole();
    EXPECT_EQ(differingPixels(moved, grab(0, 0, 800, 600)), 0) << "speed 0 holds the knot";
    zylDefineThingFPS("pepe", 60.0f);
    zylSetFrameSpeed("pepe", 1);
    runFor(100);
    renderWhole();
    EXPECT_GT(differingPixels(moved, grab(0, 0, 800, 600)), 200);
}

TEST_F(SceneEngine, EmitterOnAndOffChangesThePicture) {
    load(TWO_SCENES);
    zylEnableScene("red");
    zylSetActiveCamera("front");
    runFor(100);
    renderWhole();
    const Rgb off = rgbAt(400, 95);
    EXPECT_TRUE(near(off, {255, 0, 0})) << "off by default in the script";
    zylEnableEmitter("spray", 1);
    runFor(150);
    renderWhole();
    const Rgb on = rgbAt(400, 95);
    EXPECT_GT(on[1], 80) << "white sprites over the red";
    zylEnableEmitter("spray", 0);
    runFor(400);   // longer than a particle lives
    renderWhole();
    EXPECT_TRUE(near(rgbAt(400, 95), {255, 0, 0}));
}

TEST_F(SceneEngine, GlowPassDrawsOnlyTheShiningPartsOnBlack) {
    load(TWO_SCENES);
    zylEnableScene("night");
    renderWhole(0);
    const int lampX = 400 - 120, rockX = 400 + 120;   // where the spheres are at this distance
    EXPECT_TRUE(near(rgbAt(5, 5), {128, 128, 128}, 3));
    EXPECT_TRUE(near(rgbAt(lampX, 300), {255, 255, 255}));
    EXPECT_TRUE(near(rgbAt(rockX, 300), {255, 255, 255}));
    renderWhole(1);
    EXPECT_TRUE(near(rgbAt(5, 5), {0, 0, 0})) << "black where nothing shines";
    EXPECT_TRUE(near(rgbAt(lampX, 300), {255, 255, 255})) << "the lamp shines";
    EXPECT_TRUE(near(rgbAt(rockX, 300), {0, 0, 0})) << "the rock does not";
}

TEST_F(SceneEngine, RegionsSwitchObjectsAndLoopTheSceneClock) {
    load(TWO_SCENES);
    zylEnableScene("red");
    zylSetActiveCamera("front");
    const int spareX = 400 - int(2.2f / (6.0f * 0.57735f) * 300.0f);
    renderWhole();
    EXPECT_TRUE(near(rgbAt(spareX, 300), {255, 0, 0}));
    zylEnableAnimRegion("reveal");
    renderWhole();
    EXPECT_TRUE(near(rgbAt(spareX, 300), {0, 255, 0})) << "the region shows the spare block";

    // A window region jumps to its start: the same picture every time it is enabled anew.
    zylEnableAnimRegion("replay");
    renderWhole();
    const auto start = grab(0, 0, 800, 600);
    runFor(200);
    zylEnableAnimRegion("replay");   // already looping: no restart
    renderWhole();
    EXPECT_GT(differingPixels(start, grab(0, 0, 800, 600)), 200);
    zylEnableAnimRegion("anywhere");   // the one for every scene, from 0
    zylEnableAnimRegion("replay");
    renderWhole();
    EXPECT_EQ(differingPixels(start, grab(0, 0, 800, 600)), 0);
}

TEST_F(SceneEngine, CameraHitPunchesThePicture) {
    load(TWO_SCENES);
    zylEnableScene("red");
    zylSetActiveCamera("front");
    zylSetFrameSpeed("red", 0);   // the scene holds still; the hit settles in real time
    renderWhole();
    const auto calm = grab(0, 0, 800, 600);
    zylEnableCameraHit();
    renderWhole();
    EXPECT_GT(differingPixels(calm, grab(0, 0, 800, 600)), 1000) << "zoomed in";
    runFor(700);
    renderWhole();
    EXPECT_EQ(differingPixels(calm, grab(0, 0, 800, 600)), 0) << "settled again";
}

TEST_F(SceneEngine, LeavesTheSharedGlStateAsTheShowExpects) {
    load(TWO_SCENES);
    zylPreCacheAll();
    glMatrixMode(GL_PROJECTION);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    for (const char* scene : {"red", "night"})
        for (int mode : {0, 1}) {
            zylEnableEmitter("spray", 1);
            zylEnableScene(scene);
            renderWhole(mode);
            zylUpdate();
            GLint matrixMode = 0, activeTexture = 0;
            glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
            glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
            EXPECT_EQ(matrixMode, GL_MODELVIEW);
            EXPECT_EQ(activeTexture, GL_TEXTURE0);
            for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
                EXPECT_FALSE(glIsEnabled(array));
            for (GLenum cap : {GL_LIGHTING, GL_BLEND, GL_FOG, GL_SCISSOR_TEST, GL_TEXTURE_2D})
                EXPECT_FALSE(glIsEnabled(cap)) << std::hex << cap;
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
}

}  // namespace
}  // namespace scenetest
