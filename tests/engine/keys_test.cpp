/*
 * Drives the engine's interactive key handler with sets of held keys and checks what each pass
 * changes. The checks cover scene-engine calls taken from the recording stub, the layer, flash and
 * skin switches, the tick rate, the fade and radial settings, and the F9 reload and Home restart
 * keys. Key states form a 256-entry array indexed by key code, and one handleKeys call is one pass
 * over everything held. The fixture starts each test in interactive mode, with the emitter on and
 * layer 2 current, so toggles and layer moves are measured from those values. Reload tests write
 * the script into a temporary directory and change into it, because the header is loaded by bare
 * file name.
 */
#include <unistd.h>

#include <cstdio>

#include "EngineFixture.h"

namespace {

using platform::VK_CONTROL;
using platform::VK_SHIFT;

class KeysTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Without interactive mode handleKeys changes nothing, as
        // NothingHappensOutsideInteractiveMode shows.
        engine->interactive = true;
        engine->emitterOn = true;
        engine->currentLayer = 2;
    }
    // One pass with exactly these keys held.
    void press(std::initializer_list<int> held, int passes = 1) {
        // Any key not listed reads as released.
        bool keys[256] = {};
        for (int k : held) keys[k] = true;
        // Each call sees the same keys still down, as when a key is held across frames.
        for (int i = 0; i < passes; ++i) engine->handleKeys(keys);
    }
};

struct KeyCase {
    // The keys held for a single pass, and the exact calls, in order, that the pass must record.
    std::vector<int> held;
    std::vector<std::string> calls;
};

class KeyCalls : public KeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyCalls, SendsTheseSceneEngineCallsInTableOrder) {
    bool keys[256] = {};
    for (int k : GetParam().held) keys[k] = true;
    engine->handleKeys(keys);
    EXPECT_EQ(recording::trace(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyCalls,
    ::testing::Values(
        KeyCase{{'H', VK_CONTROL}, {"zylSetFrameSpeed(pepe,4)"}},
        KeyCase{{'J', VK_CONTROL}, {"zylSetFrameSpeed(pepe,1)"}},
        KeyCase{{'K', VK_CONTROL}, {"zylSetFrameHoop(pepe,5)"}},
        KeyCase{{'L', VK_CONTROL}, {"zylSetFrameHoop(pepe,10)"}},
        KeyCase{{'H', VK_CONTROL, VK_SHIFT}, {}},
        KeyCase{{'4'}, {"zylEnableScene(TEST004)"}},
        KeyCase{{'1', VK_SHIFT}, {"zylEnableScene(TEST008)"}},
        KeyCase{{'7'}, {"zylEnableScene(TEST007)"}},
        KeyCase{{'7', VK_SHIFT}, {"zylEnableScene(TEST008)"}},
        KeyCase{{'8', VK_SHIFT}, {"zylEnableScene(TEST009)"}},
        KeyCase{{'8'}, {}},
        KeyCase{{'X'}, {"zylSetActiveCamera(paseante)"}},
        KeyCase{{'Q'}, {"zylSetActiveCamera(Camera01)"}},
        KeyCase{{'Q', VK_CONTROL}, {"zylSetActiveCamera(Camera01)"}},
        KeyCase{{'Q', VK_SHIFT}, {"zylEnableCameraHit()"}},
        KeyCase{{'Q', VK_SHIFT, VK_CONTROL}, {}},
        KeyCase{{'U'}, {"zylSetActiveCamera(Camera07)"}},
        KeyCase{{'W', VK_SHIFT}, {"zylEnableAnimRegion(region1)"}},
        KeyCase{{'W', VK_CONTROL}, {"zylEnableAnimRegion(region4)"}},
        KeyCase{{'E', VK_SHIFT, VK_CONTROL}, {"zylEnableAnimRegion(region2)", "zylEnableAnimRegion(region5)"}},
        KeyCase{{'R', VK_CONTROL}, {"zylEnableAnimRegion(region6)"}},
        KeyCase{{'O'}, {"zylEnableEmitter(Box01,0)"}},
        KeyCase{{'Q', 'W', 'E'},
                {"zylSetActiveCamera(Camera01)", "zylSetActiveCamera(Camera02)", "zylSetActiveCamera(Camera03)"}}));

TEST_F(KeysTest, NothingHappensOutsideInteractiveMode) {
    engine->interactive = false;
    // This pass would otherwise make calls, move the layer and toggle glow.
    press({'1', 'O', 'N', VK_SHIFT});
    press({'J'});
    EXPECT_TRUE(recording::calls().empty());
    EXPECT_FALSE(engine->glowOn);
    EXPECT_EQ(engine->currentLayer, 2);
    EXPECT_FALSE(engine->flashOn[3]);
}

TEST_F(KeysTest, JAloneSwitchesLayerThreeThenStartsFlashThree) {
    // J switches to layer 3 and then starts flash 3, leaving both on.
    press({'J'});
    EXPECT_EQ(engine->currentLayer, 3);
    EXPECT_TRUE(engine->layers[3].layerOn());
    EXPECT_TRUE(engine->flashOn[3]);
    EXPECT_TRUE(engine->flashes[3].enabled());
}

TEST_F(KeysTest, CtrlJNeitherSwitchesNorStarts) {
    // With Control, J sends a frame-speed call instead.
    press({'J', VK_CONTROL});
    EXPECT_EQ(engine->currentLayer, 2);
    EXPECT_FALSE(engine->flashOn[3]);
}

TEST_F(KeysTest, HeldTogglesFlipOnEveryPass) {
    // Three passes flip glow three times.
    press({'N', VK_SHIFT}, 3);
    EXPECT_TRUE(engine->glowOn);
    press({'O'}, 3);
    // emitterOn starts true, so three passes send 0, 1, 0.
    EXPECT_EQ(recording::trace({"zylEnableEmitter"}),
              (std::vector<std::string>{"zylEnableEmitter(Box01,0)", "zylEnableEmitter(Box01,1)",
                                        "zylEnableEmitter(Box01,0)"}));
}

// Every scene and camera key reaches the picture: the current layer in the layered mode, the
// glow layer (which follows the choice) and the engine in every mode.
TEST_F(KeysTest, ScenesAndCamerasReachThePictureInEveryMode) {
    struct Case {
        int key;
        bool shift;
        const char* scene;
        const char* camera;
    } cases[] = {{'2', false, "TEST002", nullptr}, {'4', false, "TEST004", nullptr}, {'7', false, "TEST007", nullptr},
                 {'3', true, "TEST010", nullptr},  {'W', false, nullptr, "Camera02"},  {'X', false, nullptr, "paseante"},
                 {'U', false, nullptr, "Camera07"}};
    // Each case runs once with render-to-texture on and once with it off.
    for (bool layered : {true, false}) {
        for (const Case& c : cases) {
            engine->renderToTexture = layered;
            // Clears layer 2's names so a name left by the previous case cannot pass the check.
            engine->layers[2].setSceneName("");
            engine->layers[2].setCameraName("");
            recording::reset();
            if (c.shift)
                press({c.key, VK_SHIFT});
            else
                press({c.key});
            const FlashObject& current = engine->layers[2];
            const FlashObject& glow = engine->layers[GLOW_LAYER];
            if (c.scene) {
                // Only layered mode writes the name into the current layer; the glow layer and the
                // scene engine get it in both modes.
                EXPECT_STREQ(current.sceneName(), layered ? c.scene : "") << c.scene;
                EXPECT_STREQ(glow.sceneName(), c.scene);
                EXPECT_EQ(recording::trace({"zylEnableScene"}),
                          std::vector<std::string>{std::string("zylEnableScene(") + c.scene + ")"});
            } else {
                EXPECT_STREQ(current.cameraName(), layered ? c.camera : "") << c.camera;
                EXPECT_STREQ(glow.cameraName(), c.camera);
                EXPECT_EQ(recording::trace({"zylSetActiveCamera"}),
                          std::vector<std::string>{std::string("zylSetActiveCamera(") + c.camera + ")"});
            }
        }
    }
    engine->renderToTexture = true;
    press({'2'});
    // In layered mode '2' also sets the tick rate to 35.
    EXPECT_EQ(engine->tickRate, 35);

    engine->renderToTexture = false;
    press({'2'});
    // Without layers, '2' still enables its scene.
    EXPECT_EQ(recording::trace({"zylEnableScene"}).back(), "zylEnableScene(TEST002)");
}

// A scene chosen while another scene's camera is chosen is seen through the camera the scene
// engine draws it with (its own first camera): the layers, the engine and the heads-up display
// all name it, by a key in both modes and by the timeline.
TEST_F(KeysTest, AChosenSceneBringsTheCameraItIsDrawnThrough) {
    for (bool layered : {false, true}) {
        recording::reset();
        // Tells the stub that TEST004 is drawn through cam4.
        recording::setSceneCamera("TEST004", "cam4");
        engine->renderToTexture = layered;
        press({'W'});   // Camera02, of another scene
        press({'4'});
        const FlashObject& glow = engine->layers[GLOW_LAYER];
        EXPECT_STREQ(glow.cameraName(), "cam4");
        EXPECT_STREQ(engine->layers[2].cameraName(), layered ? "cam4" : "");
        // The scene's camera call follows the scene call, after the earlier Camera02.
        EXPECT_EQ(recording::trace({"zylEnableScene", "zylSetActiveCamera"}),
                  (std::vector<std::string>{"zylSetActiveCamera(Camera02)", "zylEnableScene(TEST004)",
                                            "zylSetActiveCamera(cam4)"}));
        EXPECT_STREQ(cameraOnScreen(*engine), "cam4");
    }
    // A scene without cameras: the picture is its own view, and the names stay.
    engine->renderToTexture = false;
    // The stub gives TEST002 no camera, so the picture shows the scene's own view while the glow
    // layer keeps cam4.
    press({'2'});
    EXPECT_STREQ(cameraOnScreen(*engine), "(the scene's own view)");
    EXPECT_STREQ(engine->layers[GLOW_LAYER].cameraName(), "cam4");

    // The timeline's scene event does the same, and later layers take that camera.
    recording::reset();
    // Marks TEST004 as a scene, so playRecord treats the record as a scene event.
    recording::setThingType("TEST004", ZYL_THING_SCENE);
    recording::setSceneCamera("TEST004", "cam4");
    // lastCamera starts on another scene's camera, so the check can see it replaced.
    std::snprintf(engine->lastCamera, sizeof engine->lastCamera, "%s", "Camera02");
    Event scene{};
    std::snprintf(scene.name, sizeof scene.name, "%s", "TEST004");
    scene.is3D = 1;
    scene.classCode = FX3D_PLAIN;
    engine->playRecord(scene);
    EXPECT_STREQ(engine->lastCamera, "cam4");
    EXPECT_STREQ(engine->layers[GLOW_LAYER].cameraName(), "cam4");
}

struct TickCase {
    std::vector<int> held;
    int tickRate;
};
class TickRates : public KeysTest, public ::testing::WithParamInterface<TickCase> {};
TEST_P(TickRates, KeysSetTheUpdateRate) {
    // Shift+1 ends at 90, the starting value; every other case ends at its own rate.
    engine->tickRate = 90;
    bool keys[256] = {};
    for (int k : GetParam().held) keys[k] = true;
    engine->handleKeys(keys);
    EXPECT_EQ(engine->tickRate, GetParam().tickRate);
}
INSTANTIATE_TEST_SUITE_P(Table, TickRates,
                         ::testing::Values(TickCase{{'1'}, 25}, TickCase{{'5'}, 35}, TickCase{{'1', VK_SHIFT}, 90},
                                           TickCase{{'3', VK_SHIFT}, 30}, TickCase{{'8', VK_SHIFT}, 35}));

TEST_F(KeysTest, ShiftZTogglesSkinTwelve) {
    press({'Z', VK_SHIFT});
    // Shift+Z sets the flag and the skin object's enabled state together; a second press clears
    // both.
    EXPECT_TRUE(engine->skinOn[12]);
    EXPECT_TRUE(engine->skins[12].enabled());
    press({'Z', VK_SHIFT});
    EXPECT_FALSE(engine->skinOn[12]);
    EXPECT_FALSE(engine->skins[12].enabled());
}

TEST_F(KeysTest, SkinAndFlashKeys) {
    // One pass, seven keys: Z, C, V and B start skins 0, 7, 8 and 9, while F, G and H start
    // flashes 0, 1 and 2.
    press({'Z', 'C', 'V', 'B', 'F', 'G', 'H'});
    for (int s : {0, 7, 8, 9}) EXPECT_TRUE(engine->skinOn[s]) << s;
    for (int f : {0, 1, 2}) EXPECT_TRUE(engine->flashOn[f]) << f;
    // With Shift, C, V and B reach skins 14 to 16 instead.
    press({'C', 'V', 'B', VK_SHIFT});
    for (int s : {14, 15, 16}) EXPECT_TRUE(engine->skinOn[s]) << s;
}

TEST_F(KeysTest, SwitchesAndLayers) {
    press({'L'});
    EXPECT_TRUE(engine->renderToTexture);
    press({'L', VK_SHIFT});
    EXPECT_FALSE(engine->renderToTexture);
    press({platform::VK_F11, VK_SHIFT});
    EXPECT_TRUE(engine->glowOn);
    press({platform::VK_F12, VK_SHIFT});
    EXPECT_FALSE(engine->glowOn);
    press({'P', VK_SHIFT});
    EXPECT_TRUE(engine->radialOn);
    press({'P'});
    EXPECT_FALSE(engine->radialOn);
    press({'0', VK_SHIFT});
    EXPECT_TRUE(engine->radialOn);
    // K, M and N pick layers 0, 1 and 2.
    press({'K'});
    EXPECT_EQ(engine->currentLayer, 0);
    press({'M'});
    EXPECT_EQ(engine->currentLayer, 1);
    press({'N'});
    EXPECT_EQ(engine->currentLayer, 2);
}

TEST_F(KeysTest, BlurAndStrengthStayWithinZeroAndOne) {
    press({'T', VK_SHIFT});
    // Shift+T zeroes blur, and the current layer's fade alpha becomes 1.
    EXPECT_EQ(engine->fadeBlur, 0.0f);
    EXPECT_FLOAT_EQ(engine->layers[2].renderTarget().fadeAlpha(), 1.0f);
    press({'Y', VK_SHIFT}, 1001);
    // However many passes Shift+Y gets, blur stops at exactly 1.
    EXPECT_EQ(engine->fadeBlur, 1.0f);
    press({'I', VK_SHIFT}, 3);
    EXPECT_NEAR(engine->fadeStrength, 0.003f, 1e-6);
    EXPECT_NEAR(engine->layers[2].renderTarget().opacity(), 0.003f, 1e-6);
    press({'U', VK_SHIFT}, 10);
    // Ten passes of Shift+U, more than the three steps taken, stop at exactly 0.
    EXPECT_EQ(engine->fadeStrength, 0.0f);
}

TEST_F(KeysTest, RadialPresetsShapeTheTrailOnlyShiftOSwitchesIt) {
    RenderTarget& t = engine->layers[2].renderTarget();
    // Control+P loads 6 passes and decay 0.03 into the layer's target and sets radialOn, but
    // leaves the target's radial switch off.
    press({'P', VK_CONTROL});
    EXPECT_EQ(t.radialPasses(), 6);
    EXPECT_NEAR(t.radialDecay(), 0.03f, 1e-6);
    EXPECT_TRUE(engine->radialOn);
    EXPECT_FALSE(t.radialEnabled());
    press({'T', VK_CONTROL});
    // Control+T clears radialOn.
    EXPECT_FALSE(engine->radialOn);
    press({'O', VK_SHIFT});
    // Shift+O sets 4 passes and turns both switches on.
    EXPECT_EQ(t.radialPasses(), 4);
    EXPECT_TRUE(engine->radialOn);
    EXPECT_TRUE(t.radialEnabled());
    struct {
        int key;
        int passes;
    } presets[] = {{'O', 9}, {'I', 8}, {'U', 8}, {'Y', 4}};
    for (auto p : presets) {
        press({p.key, VK_CONTROL});
        EXPECT_EQ(t.radialPasses(), p.passes) << char(p.key);
    }
}

// Held for several passes, Home and F9 act once: the script is read once, not once a pass.
TEST_F(KeysTest, HeldReloadAndRestartActOncePerPress) {
    script("loadactions=\"1\" interactive=\"1\"", "<FX type=\"3d\" name=\"a\" start=\"1\" end=\"2\"/>\n");
    ASSERT_TRUE(testing_support::ensureGlWindow());
    // loadProjectHeader below gets a bare file name, so the working directory must be the test
    // directory.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    engine->loadProjectHeader("demotest.xml");
    press({platform::VK_F9}, 4);
    // Four passes with F9 held read the script once.
    EXPECT_EQ(recording::trace({"zylParseXMLText", "zylParseXMLScript"}).size(), 1u);
    // A pass without F9 releases it, so the next F9 counts as a new press.
    press({'A'});
    press({platform::VK_F9}, 2);
    EXPECT_EQ(recording::trace({"zylParseXMLText", "zylParseXMLScript"}).size(), 2u);
    press({platform::VK_HOME}, 3);
    EXPECT_EQ(recording::trace({"zylResetState"}).size(), 3u);
    // Returns to the build directory for the tests that follow.
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

// A save that no longer parses: F9 and Home say where, and the show goes on with what it had
// (Home still starts the show over, with the timeline it had).
TEST_F(KeysTest, ReloadOrRestartOfABrokenScriptKeepsTheShow) {
    for (const int key : {int(platform::VK_F9), int(platform::VK_HOME)}) {
        script("loadactions=\"1\" interactive=\"1\"", "<FX type=\"3d\" name=\"a\" start=\"1\" end=\"2\"/>\n");
        ASSERT_TRUE(testing_support::ensureGlWindow());
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        engine->loadProjectHeader("demotest.xml");
        engine->loadEffectList("demotest.xml");
        recording::reset();
        testing_support::writeFile("demotest.xml", "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO>\n</demoproject>\n");
        testing::internal::CaptureStderr();
        press({key});
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("demotest.xml:4: error"), std::string::npos) << key << ": " << said;
        // The timeline keeps the one record loaded before the rewrite.
        EXPECT_EQ(engine->events.count(), 1) << key;
        EXPECT_TRUE(recording::trace({"zylParseXMLText", "zylParseXMLScript"}).empty()) << key;
        // Home still restarts once; F9 does not.
        EXPECT_EQ(recording::trace({"zylResetState"}).size(), key == platform::VK_HOME ? 1u : 0u) << key;
        ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
    }
}

TEST_F(KeysTest, RestartAndReloadKeepOneCopyOfTheTimeline) {
    script("loadactions=\"1\" interactive=\"1\"",
                                    "<FX type=\"3d\" name=\"a\" start=\"1\" end=\"2\"/>\n"
                                    "<FX type=\"3d\" name=\"b\" start=\"5\" end=\"6\"/>\n");
    ASSERT_TRUE(testing_support::ensureGlWindow());
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    engine->loadProjectHeader("demotest.xml");
    // The start time lies past "a" (1) but before "b" (5).
    engine->startTime = 3.0f;
    engine->loadEffectList("demotest.xml");
    press({platform::VK_HOME});
    EXPECT_EQ(engine->events.count(), 2);
    // Index 1 is "b", the first entry after the start time.
    EXPECT_EQ(takeNextEvent(), 1);  // positioned at the start time: "a" lies before it
    press({platform::VK_F9});
    EXPECT_EQ(engine->events.count(), 2);
    EXPECT_EQ(takeNextEvent(), 1);
    // Across both keys, the scene engine parses the script text only once.
    EXPECT_EQ(recording::trace({"zylParseXMLText", "zylParseXMLScript"}),
              std::vector<std::string>{"zylParseXMLText(demotest.xml)"});
    // Each jump starts the scene engine over and replays "a" (its thing type asked) at its time.
    EXPECT_EQ(recording::trace({"zylResetState", "zylGetThingType"}),
              (std::vector<std::string>{"zylResetState()", "zylGetThingType(a)", "zylResetState()",
                                        "zylGetThingType(a)"}));
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

}  // namespace
