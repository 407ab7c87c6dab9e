// Positioning the show at a music time lands on the state a run from the start has there.
#include <unistd.h>

#include <cmath>

#include "EngineFixture.h"

namespace {

const char* kTimeline =
    "<FX type=\"3d\" name=\"scene1\" start=\"0.5\" end=\"0.6\"/>\n"
    "<FX type=\"3d\" class=\"hitcam\" name=\"cam1\" start=\"0.5\" end=\"0.6\"/>\n"
    "<FX type=\"2d\" class=\"layer\" name=\"trail\" start=\"1.0\" end=\"1.1\" blur=\"0.8\" strenght=\"0.9\"/>\n"
    "<FX type=\"2d\" class=\"glow\" name=\"glow\" start=\"1.5\" end=\"1.6\" blur=\"0.5\" strenght=\"0.85\"/>\n"
    "<FX type=\"3d\" name=\"emit1\" start=\"2.0\" end=\"2.1\"/>\n"
    "<FX type=\"3d\" name=\"reg1\" start=\"2.0\" end=\"2.1\"/>\n"
    "<FX type=\"2d\" class=\"skin\" name=\"fade\" start=\"2.5\" end=\"4.5\" fadein=\"0.01\" fadeout=\"0.01\" "
    "blendfunc=\"3\" maxalpha=\"0.9\"/>\n"
    "<FX type=\"2d\" class=\"flash\" name=\"white\" start=\"3.0\" end=\"3.2\" fadein=\"0.2\" fadeout=\"0.05\"/>\n"
    "<FX type=\"2d\" class=\"r2txt\" name=\"x\" start=\"3.5\" end=\"3.6\"/>\n"
    "<FX type=\"3d\" name=\"scene2\" start=\"4.0\" end=\"4.1\"/>\n";

const char* kObjects =
    "<object name=\"white\" class=\"flash\" fadein=\"0.5\" fadeout=\"0.03\"><color r=\"1\" g=\"1\" b=\"1\"/></object>\n"
    "<object name=\"fade\" class=\"skin\" z=\"20\" fadein=\"0.1\" fadeout=\"0.1\"/>\n"
    "<object name=\"trail\" class=\"layer\"><layer z=\"0\" xres=\"64\" yres=\"64\" blur=\"0.9\" strenght=\"1\"/></object>\n"
    "<object name=\"glow\" class=\"layer\"><layer z=\"31\" xres=\"64\" yres=\"64\" blur=\"0.5\" strenght=\"0.8\"/></object>\n";

// What positioning must rebuild, read out of the engine.
struct ShowState {
    bool renderToTexture, glowOn, emitterOn;
    int currentLayer;
    std::string lastScene, lastCamera, layer0Scene, glowScene;
    bool layer0On, glowLayerOn, skinOn, flashOn;
    float skinAlpha, flashAlpha, layer0FadeAlpha;
};

ShowState stateOf(const DemoEngine& e) {
    return {e.renderToTexture, e.glowOn, e.emitterOn, e.currentLayer, e.lastScene, e.lastCamera,
            e.layers[0].sceneName(), e.layers[GLOW_LAYER].sceneName(), e.layers[0].layerOn(),
            e.layers[GLOW_LAYER].layerOn(), e.skinOn[20] && e.skins[20].enabled(), e.flashOn[0] && e.flashes[0].enabled(),
            e.skins[20].alpha(), e.flashes[0].alpha(), e.layers[0].renderTarget().fadeAlpha()};
}

void expectSame(const ShowState& a, const ShowState& b, float t) {
    EXPECT_EQ(a.renderToTexture, b.renderToTexture) << "at " << t;
    EXPECT_EQ(a.glowOn, b.glowOn) << "at " << t;
    EXPECT_EQ(a.emitterOn, b.emitterOn) << "at " << t;
    EXPECT_EQ(a.currentLayer, b.currentLayer) << "at " << t;
    EXPECT_EQ(a.lastScene, b.lastScene) << "at " << t;
    EXPECT_EQ(a.lastCamera, b.lastCamera) << "at " << t;
    EXPECT_EQ(a.layer0Scene, b.layer0Scene) << "at " << t;
    EXPECT_EQ(a.glowScene, b.glowScene) << "at " << t;
    EXPECT_EQ(a.layer0On, b.layer0On) << "at " << t;
    EXPECT_EQ(a.glowLayerOn, b.glowLayerOn) << "at " << t;
    EXPECT_EQ(a.skinOn, b.skinOn) << "at " << t;
    EXPECT_EQ(a.flashOn, b.flashOn) << "at " << t;
    EXPECT_NEAR(a.skinAlpha, b.skinAlpha, 0.05f) << "at " << t;
    EXPECT_NEAR(a.flashAlpha, b.flashAlpha, 0.21f) << "at " << t;
    EXPECT_FLOAT_EQ(a.layer0FadeAlpha, b.layer0FadeAlpha) << "at " << t;
}

class PositionTest : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        EngineTest::SetUp();
        recording::setThingType("scene1", ZYL_THING_SCENE);
        recording::setThingType("scene2", ZYL_THING_SCENE);
        recording::setThingType("cam1", ZYL_THING_CAMERA);
        recording::setThingType("emit1", ZYL_THING_EMITTER);
        recording::setThingType("reg1", ZYL_THING_ANIM_REGION);
        script("loadactions=\"1\" interactive=\"1\"", kTimeline, kObjects);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        engine->loadProjectHeader("demotest.xml");
        engine->screenWidth = 800;
        engine->screenHeight = 600;
        engine->loadObjects2D("demotest.xml");
        engine->rememberStartState();
        engine->loadEffectList("demotest.xml");
    }
    void TearDown() override {
        for (FlashObject& l : engine->layers) l.renderTarget().release();
        EngineTest::TearDown();
        ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
    }

    // A run from the start: frames at 60 Hz play the events due, the paced update runs at 90 Hz
    // on a clock of its own.
    void playFromStartTo(float t) {
        engine->positionAt(0);
        const double baseMs = 1e6;
        double tick = 0;
        for (double now = 0; now <= t + 1e-6; now += 1.0 / 60) {
            while (engine->events.nextDue(float(now))) {
                engine->playRecord(engine->events.record(engine->events.current()));
                engine->events.markHandled();
            }
            for (; tick + 1.0 / 90 <= now; tick += 1.0 / 90) engine->updateFadersAt(baseMs + tick * 1000);
        }
    }

    // The main loop's passes at 60 Hz from `from` to `to`: each makes the show's time, plays the
    // event due and runs the paced updates due, at the engine's own rate.
    void runFrames(float from, float to) {
        for (double s = from; s <= to + 1e-6; s += 1.0 / 60) {
            const FrameTime now = engine->timeAtMusicTime(float(s));
            engine->playEvents(now);
            engine->pacedUpdatesUntil(now);
        }
    }
};

// A scene key changes the paced rate (25 a second for '1'); a jump drops it with every other
// key's choice, so the show goes on from the jump as a run from the start does.
TEST_F(PositionTest, AJumpAfterASceneKeyLandsWhereARunIs) {
    engine->positionAt(0);
    runFrames(0, 3.5f);
    const ShowState ran = stateOf(*engine);
    engine->positionAt(0);
    runFrames(0, 1.0f);
    bool keys[256] = {}, pressed[256] = {};
    keys['1'] = pressed['1'] = true;
    engine->handleKeys(keys, pressed);
    ASSERT_EQ(engine->tickRate, 25);
    engine->positionAt(2.0f);
    runFrames(2.0f, 3.5f);
    expectSame(stateOf(*engine), ran, 3.5f);
    EXPECT_EQ(engine->tickRate, SHOW_TICK_RATE);
}

// A run of the main loop and a jump agree on the faders through their fade-in, hold and
// fade-out: the hold counts the show's time in both.
TEST_F(PositionTest, AJumpPastAHoldLandsWhereARunIs) {
    for (float t : {3.3f, 4.0f, 5.0f, 6.0f, 7.0f, 9.0f}) {
        engine->positionAt(0);
        runFrames(0, t);
        const ShowState ran = stateOf(*engine);
        engine->positionAt(t);
        expectSame(stateOf(*engine), ran, t);
    }
    EXPECT_FALSE(engine->skinOn[20] && engine->skins[20].enabled()) << "gone after its hold and fade-out";
}

TEST_F(PositionTest, EveryMusicTimeLandsOnTheStateOfARunFromTheStart) {
    for (float t : {0.3f, 1.3f, 2.3f, 3.1f, 3.9f, 4.4f, 6.0f}) {
        playFromStartTo(t);
        const ShowState played = stateOf(*engine);
        // Scramble what a person could have changed, then jump.
        engine->renderToTexture = !engine->renderToTexture;
        engine->glowOn = true;
        engine->emitterOn = false;
        engine->layers[0].toggleLayer();
        engine->skinOn[5] = true;
        engine->positionAt(t);
        expectSame(stateOf(*engine), played, t);
        EXPECT_FALSE(engine->skinOn[5]);
        // The events before the time are done; the next one plays when the music reaches it.
        const float starts[] = {0.5f, 0.5f, 1.0f, 1.5f, 2.0f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
        int done = 0;
        for (float s : starts) done += s <= t;
        EXPECT_EQ(takeNextEvent(), done) << "at " << t;
    }
}

TEST_F(PositionTest, TheSceneEngineStartsOverAndReplaysItsChoicesInOrder) {
    recording::reset();
    recording::setThingType("scene1", ZYL_THING_SCENE);
    recording::setThingType("scene2", ZYL_THING_SCENE);
    recording::setThingType("cam1", ZYL_THING_CAMERA);
    recording::setThingType("emit1", ZYL_THING_EMITTER);
    recording::setThingType("reg1", ZYL_THING_ANIM_REGION);
    engine->positionAt(2.4f);
    EXPECT_EQ(recording::trace({"zylResetState", "zylEnableScene", "zylSetActiveCamera", "zylEnableCameraHit",
                                "zylEnableEmitter", "zylEnableAnimRegion"}),
              (std::vector<std::string>{"zylResetState()", "zylEnableScene(scene1)", "zylSetActiveCamera(cam1)",
                                        "zylEnableCameraHit()", "zylEnableEmitter(emit1,0)",
                                        "zylEnableAnimRegion(reg1)"}));
}

// The loop goes through the same positioning: parameters are kept, so the second pass plays
// exactly as the first.
TEST_F(PositionTest, TheLoopPlaysTheTimelineWithItsParametersAgain) {
    playFromStartTo(3.7f);
    const ShowState first = stateOf(*engine);
    engine->positionAt(0);
    playFromStartTo(3.7f);
    expectSame(stateOf(*engine), first, 3.7f);
    EXPECT_FLOAT_EQ(engine->skins[20].maxAlpha(), 0.9f);
}

}  // namespace
