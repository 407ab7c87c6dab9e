#include <cstring>

#include "EngineFixture.h"

namespace {

class PlaybackTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine->playActions = true;
        engine->emitterOn = true;
        for (int i = 0; i < FLASH_COUNT; ++i) engine->flashes[i].setName(("fl" + std::to_string(i)).c_str());
        for (int i = 0; i < SKIN_COUNT; ++i) engine->skins[i].setName(("sk" + std::to_string(i)).c_str());
        for (int i = 0; i < LAYER_COUNT; ++i) engine->layers[i].setName(("ly" + std::to_string(i)).c_str());
        recording::setThingType("scene1", ZYL_THING_SCENE);
        recording::setThingType("cam1", ZYL_THING_CAMERA);
        recording::setThingType("emit1", ZYL_THING_EMITTER);
        recording::setThingType("emit2", ZYL_THING_EMITTER);
        recording::setThingType("reg1", ZYL_THING_ANIM_REGION);
        recording::setThingType("obj1", ZYL_THING_OBJECT);
    }

    // An event that is due at any music time: it starts before 0.
    void add(uint8_t is3D, uint8_t code, const char* name, std::initializer_list<float> p = {},
             float length = 3.0f) {
        float params[EVENT_PARAMS];
        for (float& v : params) v = PARAM_UNSET;
        int i = 0;
        for (float v : p) params[i++] = v;
        engine->events.add(is3D, code, -100.0f, -100.0f + length, name, params);
    }
    void play(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->playEvents(engine->frameTime());
    }
    std::vector<std::string> sceneCalls() { return recording::trace(); }
};

TEST_F(PlaybackTest, NothingPlaysWithoutPlayActions) {
    engine->playActions = false;
    add(1, FX3D_PLAIN, "scene1");
    play();
    EXPECT_TRUE(sceneCalls().empty());
    EXPECT_EQ(takeNextEvent(), 0);
}

struct ThingCase {
    const char* name;
    uint8_t code;
    std::vector<std::string> calls;
};

class Playback3D : public PlaybackTest, public ::testing::WithParamInterface<ThingCase> {};

TEST_P(Playback3D, TheThingTypeDecides) {
    add(1, GetParam().code, GetParam().name, {1, 2, 3, 25});
    play();
    EXPECT_EQ(sceneCalls(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Types, Playback3D,
    ::testing::Values(
        ThingCase{"scene1", FX3D_PLAIN, {"zylGetThingType(scene1)", "zylEnableScene(scene1)"}},
        ThingCase{"cam1", FX3D_PLAIN, {"zylGetThingType(cam1)", "zylSetActiveCamera(cam1)"}},
        ThingCase{"cam1", FX3D_HITCAM,
                  {"zylGetThingType(cam1)", "zylSetActiveCamera(cam1)", "zylEnableCameraHit()"}},
        ThingCase{"emit1", FX3D_PLAIN, {"zylGetThingType(emit1)", "zylEnableEmitter(emit1,0)"}},
        ThingCase{"reg1", FX3D_PLAIN, {"zylGetThingType(reg1)", "zylEnableAnimRegion(reg1)"}},
        ThingCase{"obj1", FX3D_PLAIN, {"zylGetThingType(obj1)"}},
        ThingCase{"nothing", FX3D_PLAIN, {"zylGetThingType(nothing)"}},
        ThingCase{"scene1", FX3D_FPS, {"zylGetThingType(scene1)", "zylDefineThingFPS(scene1,25)"}},
        ThingCase{"obj1", FX3D_FPS, {"zylGetThingType(obj1)", "zylDefineThingFPS(obj1,25)"}}));

TEST_F(PlaybackTest, SceneAndCameraAreRememberedForLayersAndGlow) {
    add(1, FX3D_PLAIN, "scene1");
    add(1, FX3D_PLAIN, "cam1");
    play(2);
    EXPECT_STREQ(engine->lastScene, "scene1");
    EXPECT_STREQ(engine->lastCamera, "cam1");
    EXPECT_STREQ(engine->layers[GLOW_LAYER].sceneName(), "scene1");
    EXPECT_STREQ(engine->layers[GLOW_LAYER].cameraName(), "cam1");
}

TEST_F(PlaybackTest, EmitterEventsShareOneSwitch) {
    add(1, FX3D_PLAIN, "emit1");
    add(1, FX3D_PLAIN, "emit2");
    play(2);
    EXPECT_EQ(recording::trace({"zylEnableEmitter"}),
              (std::vector<std::string>{"zylEnableEmitter(emit1,0)", "zylEnableEmitter(emit2,1)"}));
}

TEST_F(PlaybackTest, TwoDueEventsTakeTwoFrames) {
    add(1, FX3D_PLAIN, "scene1");
    add(1, FX3D_PLAIN, "cam1");
    play(1);
    EXPECT_EQ(recording::trace({"zylGetThingType"}).size(), 1u);
    play(1);
    EXPECT_EQ(recording::trace({"zylGetThingType"}).size(), 2u);
}

TEST_F(PlaybackTest, FlashGetsItsSettingsHoldAndStart) {
    add(0, FX_FLASH, "fl2", {0.05f, 0.02f, 4, 0.8f}, 3.0f);
    play();
    const FlashObject& f = engine->flashes[2];
    EXPECT_FLOAT_EQ(f.fadeInStep(), 0.05f);
    EXPECT_FLOAT_EQ(f.fadeOutStep(), 0.02f);
    EXPECT_EQ(f.blendMode(), 4);
    EXPECT_FLOAT_EQ(f.maxAlpha(), 0.8f);
    EXPECT_FLOAT_EQ(f.holdCounter(), 3.0f);
    EXPECT_FLOAT_EQ(f.holdInterval(), 1000.0f);
    EXPECT_TRUE(f.enabled());
    EXPECT_TRUE(engine->flashOn[2]);
}

TEST_F(PlaybackTest, FlashHoldAndParameterRules) {
    engine->flashes[0].setFadeInStep(0.3f);
    engine->flashes[0].setFadeOutStep(0.4f);
    add(0, FX_FLASH, "fl0", {0, 0.02f, 5, 0.5f}, 0.5f);  // fade-in 0 keeps both steps
    play();
    const FlashObject& f = engine->flashes[0];
    EXPECT_FLOAT_EQ(f.fadeInStep(), 0.3f);
    EXPECT_FLOAT_EQ(f.fadeOutStep(), 0.4f);
    EXPECT_EQ(f.blendMode(), 5);
    EXPECT_FLOAT_EQ(f.maxAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(f.holdInterval(), 250.0f);

    add(0, FX_FLASH, "fl1", {});  // no parameters: only hold, start, on flag
    play();
    EXPECT_FLOAT_EQ(engine->flashes[1].maxAlpha(), 1.0f);
    EXPECT_TRUE(engine->flashOn[1]);
}

TEST_F(PlaybackTest, OnlyTheFirstSixFlashesAndThirtyOneSkinsAnswer) {
    add(0, FX_FLASH, "fl6");
    add(0, FX_SKIN, "sk30");
    add(0, FX_SKIN, "sk31");
    play(3);
    EXPECT_FALSE(engine->flashOn[6]);
    EXPECT_FALSE(engine->flashes[6].enabled());
    EXPECT_TRUE(engine->skinOn[30]);
    EXPECT_FALSE(engine->skinOn[31]);
    EXPECT_EQ(takeNextEvent(), 3);  // unmatched events are consumed
}

TEST_F(PlaybackTest, FirstMatchingNameWins) {
    engine->flashes[4].setName("twin");
    engine->flashes[1].setName("twin");
    add(0, FX_FLASH, "twin");
    play();
    EXPECT_TRUE(engine->flashOn[1]);
    EXPECT_FALSE(engine->flashOn[4]);
}

TEST_F(PlaybackTest, LayerEventSwitchesLayeredRenderingAndRetargetsTheLayer) {
    std::strcpy(engine->lastScene, "scene1");
    std::strcpy(engine->lastCamera, "cam1");
    engine->layers[3].setBlendMode(7);
    add(0, FX_LAYER, "ly3", {0.9f, 0.8f});
    play();
    FlashObject& l = engine->layers[3];
    EXPECT_TRUE(engine->renderToTexture);
    EXPECT_STREQ(l.sceneName(), "scene1");
    EXPECT_STREQ(l.cameraName(), "cam1");
    EXPECT_NEAR(l.renderTarget().fadeAlpha(), 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(l.renderTarget().opacity(), 0.8f);
    EXPECT_EQ(l.blendMode(), 7);  // no blend mode given: unchanged
    EXPECT_TRUE(l.layerOn());
    EXPECT_TRUE(l.renderTarget().isEnabled());
    EXPECT_TRUE(l.enabled());
    EXPECT_EQ(engine->currentLayer, 3);
}

TEST_F(PlaybackTest, LongLastNamesNeverOverrunTheLayerFields) {
    std::memset(engine->lastScene, 's', LAST_NAME_MAX);
    std::memset(engine->lastCamera, 'c', LAST_NAME_MAX);
    add(0, FX_LAYER, "ly0");
    play();
    EXPECT_EQ(std::strlen(engine->layers[0].sceneName()), size_t(SCENE_NAME_MAX));
    EXPECT_EQ(std::strlen(engine->layers[0].cameraName()), size_t(LAST_NAME_MAX));
}

TEST_F(PlaybackTest, GlowActsOnLayer31WhateverItsName) {
    add(0, FX_GLOW, "whatever", {0.75f, 0.5f});
    play();
    FlashObject& g = engine->layers[GLOW_LAYER];
    EXPECT_TRUE(engine->glowOn);
    EXPECT_TRUE(g.layerOn());
    EXPECT_NEAR(g.renderTarget().fadeAlpha(), 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(g.renderTarget().opacity(), 0.5f);
}

TEST_F(PlaybackTest, RadialSetsTheTrailOfTheNamedLayer) {
    add(0, FX_RADIAL, "ly1", {0.6f, 0.1f, 4, 2});
    play();
    const RenderTarget& t = engine->layers[1].renderTarget();
    EXPECT_EQ(t.radialPasses(), 4);
    EXPECT_NEAR(t.radialDecay(), 0.125f, 1e-6);
    EXPECT_FALSE(t.radialEnabled());
    EXPECT_EQ(engine->currentLayer, 1);
}

TEST_F(PlaybackTest, RenderToTextureSwitchIgnoresTheName) {
    add(0, FX_R2TXT, "zzz");
    add(0, FX_R2TXT, "");
    play();
    EXPECT_TRUE(engine->renderToTexture);
    play();
    EXPECT_FALSE(engine->renderToTexture);
}

TEST_F(PlaybackTest, HugeParametersStayDefined) {
    add(0, FX_RADIAL, "ly0", {0.5f, 0.1f, 3e30f, 1});
    add(0, FX_FLASH, "fl0", {0.1f, 0.1f, -1e30f, 1});
    play(2);
    EXPECT_EQ(engine->layers[0].renderTarget().radialPasses(), 1000000);
}

}  // namespace
