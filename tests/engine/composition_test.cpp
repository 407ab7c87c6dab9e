#include "EngineFixture.h"

namespace {

class CompositionTest : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        EngineTest::SetUp();
        engine->screenWidth = 800;
        engine->screenHeight = 600;
        engine->viewHeight = 600;
        for (FlashObject& f : engine->flashes) f.reset(800, 600);
        for (FlashObject& s : engine->skins) s.reset(800, 600);
    }
    void setupLayer(int i, int w, int h, const char* scene, const char* camera) {
        FlashObject& l = engine->layers[i];
        l.setupLayer(i, float(w), float(h), 800, 600, 4, 5, 4, 5, 0.9f, 1.0f);
        l.setSceneName(scene);
        l.setCameraName(camera);
    }
    // Sets every skin's on flag; render() clears the flags of the skins it tried to draw
    // (they are not enabled, so their render reports nothing drawn).
    std::vector<int> skinsTried() {
        for (bool& on : engine->skinOn) on = true;
        engine->render(engine->frameTime());
        std::vector<int> tried;
        for (int i = 0; i < SKIN_COUNT; ++i)
            if (!engine->skinOn[i]) tried.push_back(i);
        return tried;
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    }
};

TEST_F(CompositionTest, DirectModeDrawsSkinsAroundTheSceneAndDisablesLayers) {
    engine->layerCount = 3;
    for (int i = 0; i < 3; ++i) {
        setupLayer(i, 64, 64, "s", "c");
        engine->layers[i].toggleLayer();
        ASSERT_TRUE(engine->layers[i].renderTarget().isEnabled());
    }
    std::vector<int> expected = range(1, 15);
    for (int i : range(17, 30)) expected.push_back(i);
    EXPECT_EQ(skinsTried(), expected);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(engine->layers[i].renderTarget().isEnabled()) << i;
    // The scene engine is first brought to the frame's show time (zylSetShowTime, then an update).
    EXPECT_EQ(recording::trace(), (std::vector<std::string>{"zylUpdate()", "zylDefineViewRect(0,0,800,600,1.3)",
                                                            "zylRender(0)", "zylUpdate()"}));
    for (int i = 0; i < 3; ++i) engine->layers[i].renderTarget().release();
}

TEST_F(CompositionTest, GlowPassRendersModeOneIntoLayer31First) {
    setupLayer(GLOW_LAYER, 128, 96, "glowscene", "glowcam");
    engine->layers[GLOW_LAYER].toggleLayer();
    engine->glowOn = true;
    engine->render(engine->frameTime());
    EXPECT_EQ(recording::trace(),
              (std::vector<std::string>{"zylUpdate()", "zylDefineViewRect(0,0,128,96,1.3)", "zylEnableScene(glowscene)",
                                        "zylSetActiveCamera(glowcam)", "zylRender(1)",
                                        "zylDefineViewRect(0,0,800,600,1.3)", "zylRender(0)", "zylUpdate()"}));
    engine->layers[GLOW_LAYER].renderTarget().release();
}

// A skin a key started is drawn after the 3D scene in the direct mode, wherever its index lies.
TEST_F(CompositionTest, KeyedSkinsAreDrawnOverTheSceneInTheDirectMode) {
    engine->interactive = true;
    bool keys[256] = {};
    keys['C'] = true;  // skin 7, in the range drawn before the scene
    engine->handleKeys(keys);
    ASSERT_TRUE(engine->skinKeyed[7]);
    // The scene paints an opaque background over whatever was drawn before it.
    recording::onRender = [](int) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    engine->skins[7].setColour(1, 1, 1);
    engine->skins[7].start();
    engine->skins[7].setMaxAlpha(1);
    for (int i = 0; i < 30 && !engine->skins[7].falling(); ++i) engine->skins[7].updateAt(0);
    glClearColor(0, 0, 0, 0);
    engine->render(engine->frameTime());
    recording::onRender = nullptr;
    unsigned char px[4] = {};
    glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_GT(px[0], 200) << "the keyed skin is not over the picture";
    EXPECT_TRUE(engine->skinOn[7]);
}

// Glow switched on while its layer is off (a key, or a reload inside a glow section): there is
// no layer to draw into, so no glow render at all, and nothing drawn into the window for it.
TEST_F(CompositionTest, GlowPassIsSkippedWhileItsLayerIsNotReady) {
    setupLayer(GLOW_LAYER, 128, 96, "glowscene", "glowcam");
    engine->glowOn = true;
    glClearColor(0, 0, 0, 0);
    engine->render(engine->frameTime());
    // The scene engine is first brought to the frame's show time (zylSetShowTime, then an update).
    EXPECT_EQ(recording::trace(), (std::vector<std::string>{"zylUpdate()", "zylDefineViewRect(0,0,800,600,1.3)",
                                                            "zylRender(0)", "zylUpdate()"}));
    engine->layers[GLOW_LAYER].renderTarget().release();
}

TEST_F(CompositionTest, LayeredModeCapturesEachReadyLayerAndRunsNoGlow) {
    engine->renderToTexture = true;
    engine->glowOn = true;
    engine->layerCount = 3;
    setupLayer(0, 64, 32, "sa", "ca");
    setupLayer(1, 64, 32, "", "cb");  // no scene name: not ready
    setupLayer(2, 128, 64, "sc", "cc");
    for (int i = 0; i < 3; ++i) engine->layers[i].toggleLayer();
    EXPECT_EQ(skinsTried(), range(0, 31));
    EXPECT_EQ(recording::trace(),
              (std::vector<std::string>{"zylUpdate()", "zylEnableScene(sa)", "zylSetActiveCamera(ca)",
                                        "zylDefineViewRect(0,0,64,32,1)", "zylRender(0)", "zylUpdate()",
                                        "zylEnableScene(sc)", "zylSetActiveCamera(cc)",
                                        "zylDefineViewRect(0,0,128,64,1)", "zylRender(0)", "zylUpdate()"}));
    for (int i = 0; i < 3; ++i) engine->layers[i].renderTarget().release();
}

TEST_F(CompositionTest, WarmUpDrawsEachTimelineSceneEverywhereThenLeavesTheLayersAsLoaded) {
    for (const char* name : {"sa", "cam", "sb", "sa", "flash"}) engine->events.add(1, 0, 0, 1, name, nullptr);
    setupLayer(0, 64, 32, "sa", "cam");
    setupLayer(GLOW_LAYER, 32, 16, "sb", "cam");
    engine->layers[0].toggleLayer();   // one on, one off: each stays as it was
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    recording::reset();
    recording::setThingType("sa", ZYL_THING_SCENE);
    recording::setThingType("sb", ZYL_THING_SCENE);
    recording::setThingType("cam", ZYL_THING_CAMERA);

    engine->warmUpDrawing();

    auto scenes = [](int pass) {
        const std::string render = "zylRender(" + std::to_string(pass) + ")";
        return std::vector<std::string>{"zylDefineViewRect(0,0,8,8,1)", "zylEnableScene(sa)", render,
                                        "zylDefineViewRect(0,0,8,8,1)", "zylEnableScene(sb)", render};
    };
    std::vector<std::string> expected;
    for (int pass : {0, 0, 1}) {   // the window, layer 0, the glow layer
        const std::vector<std::string> part = scenes(pass);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    expected.push_back("zylDefineViewRect(0,0,800,600,1.3)");
    EXPECT_EQ(recording::trace({"zylDefineViewRect", "zylEnableScene", "zylRender"}), expected);
    EXPECT_TRUE(engine->layers[0].renderTarget().isEnabled());
    EXPECT_FALSE(engine->layers[GLOW_LAYER].renderTarget().isEnabled());
    // What the warm-up drew is gone: the layers' images are black, the frame is the clear colour.
    for (int i : {0, GLOW_LAYER}) {
        const RenderTarget& t = engine->layers[i].renderTarget();
        std::vector<unsigned char> image(size_t(t.textureWidth()) * size_t(t.textureHeight()) * 4, 255);
        glBindTexture(GL_TEXTURE_2D, t.texture());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        size_t lit = 0;
        for (size_t k = 0; k < image.size(); k += 4) lit += image[k] | image[k + 1] | image[k + 2];
        EXPECT_EQ(lit, 0u) << "layer " << i;
    }
    const auto pixel = testing_support::readPixel(4, 4);
    EXPECT_NEAR(pixel[0], 51, 1);
    EXPECT_NEAR(pixel[2], 153, 1);
    glClearColor(0, 0, 0, 0);
    for (int i : {0, GLOW_LAYER}) engine->layers[i].renderTarget().release();
}

TEST_F(CompositionTest, LiveWarmUpDrawsTheFirstScenesNowAndTheRestBetweenFramesTouchingNothing) {
    // Scenes switched to at 0, 5 and 10; the show starts at 6: sb is on screen, sc comes next,
    // sa only after the loop.
    const std::pair<const char*, float> switches[] = {{"sa", 0}, {"cam", 1}, {"sb", 5}, {"sc", 10}, {"sb", 12}};
    for (const auto& [name, start] : switches) engine->events.add(1, 0, start, start + 1, name, nullptr);
    engine->startTime = 6;
    setupLayer(0, 64, 32, "sa", "cam");
    engine->layers[0].toggleLayer();   // a layer in use: its image must stay as it is
    recording::reset();
    for (const char* scene : {"sa", "sb", "sc"}) recording::setThingType(scene, ZYL_THING_SCENE);
    recording::setThingType("cam", ZYL_THING_CAMERA);
    const RenderTarget& layer = engine->layers[0].renderTarget();
    auto layerImage = [&] {
        std::vector<unsigned char> image(size_t(layer.textureWidth()) * size_t(layer.textureHeight()) * 4);
        glBindTexture(GL_TEXTURE_2D, layer.texture());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        return image;
    };
    recording::onRender = [](int) {   // every scene paints its rectangle
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
    };
    const std::vector<unsigned char> before = layerImage();

    engine->warmUpFirstScenes();
    const std::vector<std::string> now = {"zylDefineViewRect(0,0,8,8,1)", "zylEnableScene(sb)", "zylRender(0)",
                                          "zylDefineViewRect(0,0,8,8,1)", "zylEnableScene(sc)", "zylRender(0)",
                                          "zylDefineViewRect(0,0,800,600,1.3)"};
    EXPECT_EQ(recording::trace({"zylDefineViewRect", "zylEnableScene", "zylRender"}), now);
    // sa in the window; layer 0's passes; each scene as a layer's picture and as the glow pass.
    EXPECT_EQ(engine->warmUpQueue.count, 1 + 1 + 3 * 2);

    recording::reset();
    zylEnableScene("sc");   // what the show has selected between its frames
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glDisable(GL_BLEND);
    int steps = 0;
    while (engine->warmUpQueue.pending() && steps < 100) {
        engine->warmUpStep();
        ++steps;
        EXPECT_STREQ(zylSceneInUse(), "sc") << "step " << steps;
    }
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(recording::trace({"zylRender"}),
              (std::vector<std::string>{"zylRender(0)", "zylRender(0)", "zylRender(1)", "zylRender(0)", "zylRender(1)",
                                        "zylRender(0)", "zylRender(1)"}));
    // Every state as it was, the layer in use untouched, the spare surface gone.
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_NEAR(clear[0], 0.2f, 1e-3);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(layerImage(), before);
    EXPECT_TRUE(layer.isEnabled());
    EXPECT_FALSE(engine->warmUpQueue.spare.created());
    recording::onRender = nullptr;
    glClearColor(0, 0, 0, 0);
    engine->layers[0].renderTarget().release();
}

TEST_F(CompositionTest, LayeredModeWithoutLayersStillDrawsTheObjects) {
    engine->renderToTexture = true;
    EXPECT_EQ(skinsTried(), range(0, 31));
    EXPECT_EQ(recording::trace(), std::vector<std::string>{"zylUpdate()"});   // the show time's catch-up only
}

TEST_F(CompositionTest, FlashesAreDrawnInDirectModeAndKeepTheirFlag) {
    FlashObject& f = engine->flashes[2];
    f.setColour(1, 0, 0);
    f.setFadeInStep(1.0f);
    f.setBlendMode(3);
    f.start();
    f.updateAt(0);  // alpha 1
    engine->flashOn[2] = true;
    engine->render(engine->frameTime());
    auto p = testing_support::readPixel(400, 300);
    EXPECT_GT(p[0], 240);
    EXPECT_LT(p[1], 15);

    // Faded out: still on, nothing drawn.
    f.clear();
    engine->render(engine->frameTime());
    EXPECT_TRUE(engine->flashOn[2]);
    p = testing_support::readPixel(400, 300);
    EXPECT_LT(p[0], 15);
}

TEST_F(CompositionTest, SkinThatFadedOutIsSwitchedOffByTheFrameThatDrawsIt) {
    FlashObject& s = engine->skins[5];
    s.setColour(0, 1, 0);
    s.setFadeInStep(1.0f);
    s.start();
    engine->skinOn[5] = true;
    engine->render(engine->frameTime());
    EXPECT_TRUE(engine->skinOn[5]);
    s.clear();
    engine->render(engine->frameTime());
    EXPECT_FALSE(engine->skinOn[5]);
}

// A skin toggled on by a key stays over the picture until the key is pressed again, through
// seconds of paced updates; the built-in Shift+Z and a script's skintoggle key alike.
TEST_F(CompositionTest, ToggledSkinStaysOnUntilPressedAgain) {
    struct Case {
        bool scriptKey;
        int slot;
    };
    for (const Case c : {Case{false, 12}, Case{true, 5}}) {
        SCOPED_TRACE(c.scriptKey ? "script key" : "Shift+Z");
        engine->resetToStartState();
        engine->interactive = true;
        engine->keyMap = KeyMap{};
        int key = 'Z';
        if (c.scriptKey) {
            engine->keyMap.present = true;
            engine->keyMap.count = 1;
            engine->keyMap.rows[0].key = key = 'T';
            engine->keyMap.rows[0].action = uint8_t(findKeyAction("skintoggle"));
            engine->keyMap.rows[0].slot = c.slot;
        }
        FlashObject& skin = engine->skins[c.slot];
        skin.setColour(1, 1, 1);
        skin.setMaxAlpha(1);
        bool keys[256] = {}, pressed[256] = {};
        keys[key] = pressed[key] = true;
        keys[platform::VK_SHIFT] = !c.scriptKey;
        auto tap = [&] {
            engine->handleKeys(keys, pressed);
            bool none[256] = {};
            engine->handleKeys(none, none);
        };
        auto centre = [&] {
            recording::onRender = [](int) {
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            };
            engine->render(engine->frameTime());
            recording::onRender = nullptr;
            return testing_support::readPixel(400, 300)[0];
        };
        tap();
        for (int tick = 1; tick <= 3 * SHOW_TICK_RATE; ++tick) engine->updateFadersAt(tick * 1000.0 / SHOW_TICK_RATE);
        EXPECT_GT(centre(), 200) << "the toggled skin faded out by itself";
        EXPECT_TRUE(engine->skinOn[c.slot]);
        tap();
        EXPECT_LT(centre(), 30) << "pressed again, the skin is still there";
        EXPECT_FALSE(engine->skinOn[c.slot]);
    }
}

}  // namespace
