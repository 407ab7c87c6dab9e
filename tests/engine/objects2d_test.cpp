#include "EngineFixture.h"

namespace {

class Objects2DTest : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        EngineTest::SetUp();
        enterShowFolder();
        engine->screenWidth = 800;
        engine->screenHeight = 600;
    }
    void TearDown() override {
        for (FlashObject& l : engine->layers) l.renderTarget().release();
        EngineTest::TearDown();
    }
    std::string load(const std::string& objects) {
        const std::string path = script("", "", objects);
        ::testing::internal::CaptureStderr();
        engine->loadObjects2D(path.c_str());
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(Objects2DTest, FlashesFillInDocumentOrderWithCarriedColour) {
    load("<object name=\"first\" class=\"flash\" z=\"9\" fadein=\"0.2\" fadeout=\"0.3\" blendfunc=\"2\">"
         "<color r=\"1\" g=\"0.5\" b=\"0.25\"/></object>\n"
         "<object name=\"second\" class=\"flash\" z=\"3\" fadein=\"0.1\" fadeout=\"0.1\"/>\n"
         "<object name=\"third\" class=\"Flash\" fadein=\"0.1\" fadeout=\"0.1\"/>\n");
    EXPECT_STREQ(engine->flashes[0].name(), "first");
    EXPECT_STREQ(engine->flashes[1].name(), "second");
    EXPECT_STREQ(engine->flashes[2].name(), "");
    EXPECT_FLOAT_EQ(engine->flashes[0].fadeInStep(), 0.2f);
    EXPECT_FLOAT_EQ(engine->flashes[0].fadeOutStep(), 0.3f);
    EXPECT_EQ(engine->flashes[0].blendMode(), 2);
    EXPECT_FLOAT_EQ(engine->flashes[1].colour()[1], 0.5f);  // no color element: the last one read
    EXPECT_FLOAT_EQ(engine->flashes[1].width(), 800.0f);
}

TEST_F(Objects2DTest, SeventeenthFlashIsSkippedWithAMessage) {
    std::string objects;
    for (int i = 0; i < 17; ++i)
        objects += "<object name=\"f" + std::to_string(i) + "\" class=\"flash\" fadein=\"0.1\" fadeout=\"0.1\"/>\n";
    const std::string err = load(objects);
    EXPECT_STREQ(engine->flashes[15].name(), "f15");
    EXPECT_NE(err.find("xml:22:"), std::string::npos) << err;  // objects start on line 6
}

TEST_F(Objects2DTest, SkinsGoToTheirZAndBadIndexesAreSkipped) {
    const std::string err =
        load("<object name=\"a\" class=\"skin\" z=\"5\" fadein=\"0.1\" fadeout=\"0.1\"/>\n"
             "<object name=\"b\" class=\"skin\" z=\"5\" fadein=\"0.1\" fadeout=\"0.1\"/>\n"
             "<object name=\"c\" class=\"skin\" z=\"34\" fadein=\"0.1\" fadeout=\"0.1\"/>\n"
             "<object name=\"d\" class=\"skin\" z=\"-1\" fadein=\"0.1\" fadeout=\"0.1\"/>\n");
    EXPECT_STREQ(engine->skins[5].name(), "b");
    EXPECT_NE(err.find("xml:8:"), std::string::npos) << err;
    EXPECT_NE(err.find("xml:9:"), std::string::npos) << err;
}

TEST_F(Objects2DTest, LayerIndexComesFromItsLayerElement) {
    const std::string err = load(
        "<object name=\"one\" class=\"layer\" z=\"3\"><layer z=\"1\" xres=\"64\" yres=\"32\" blenda=\"0\""
        " blendb=\"0\" blendc=\"4\" blendd=\"5\" blur=\"0.9\" strenght=\"0.7\"/></object>\n"
        "<object name=\"two\" class=\"layer\" z=\"2\"/>\n"  // reuses the settings at its own z
        "<object name=\"big\" class=\"layer\"><layer z=\"4\" xres=\"100000\" yres=\"32\"/></object>\n"
        "<object name=\"neg\" class=\"layer\"><layer z=\"40\" xres=\"64\" yres=\"64\"/></object>\n");
    EXPECT_EQ(engine->layerCount, 4);
    EXPECT_STREQ(engine->layers[1].name(), "one");
    EXPECT_STREQ(engine->layers[2].name(), "two");
    EXPECT_STREQ(engine->layers[3].name(), "");
    EXPECT_EQ(engine->layers[2].renderTarget().textureWidth(), 64);
    const RenderTarget& t = engine->layers[1].renderTarget();
    EXPECT_TRUE(t.created());
    EXPECT_FALSE(t.isEnabled());
    EXPECT_EQ(t.textureWidth(), 64);
    EXPECT_EQ(t.fadeSourceIndex(), 4u);
    EXPECT_EQ(t.fadeDestIndex(), 5u);
    EXPECT_NEAR(t.fadeAlpha(), 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(t.opacity(), 0.7f);
    EXPECT_FALSE(engine->layers[4].renderTarget().created());
    EXPECT_NE(err.find("xml:8:"), std::string::npos) << err;
    EXPECT_NE(err.find("xml:9:"), std::string::npos) << err;
}

// One side over 4096 is refused whatever the GL allows, with the line and the sizes.
TEST_F(Objects2DTest, ALayerOverTheSideLimitIsRefused) {
    const std::string err =
        load("<object name=\"huge\" class=\"layer\"><layer z=\"0\" xres=\"16384\" yres=\"16384\"/></object>\n");
    EXPECT_FALSE(engine->layers[0].renderTarget().created());
    EXPECT_NE(err.find("xml:6:"), std::string::npos) << err;
    EXPECT_NE(err.find("16384 x 16384 asked, 4096 a side at most"), std::string::npos) << err;
}

TEST_F(Objects2DTest, PackerWritesTheSkinLayoutByteForByte) {
    testing_support::writeSolidJpeg(dir.file("base.jpg"), 16, 8, 200, 100, 50);
    testing_support::writeSolidJpeg(dir.file("mask.jpg"), 16, 8, 0, 0, 0);
    const std::string base = testing_support::readFile(dir.file("base.jpg"));
    const std::string mask = testing_support::readFile(dir.file("mask.jpg"));
    ASSERT_TRUE(engine->packLayerFile("skin.z2d", "base.jpg", nullptr));
    std::string out = testing_support::readFile(dir.file("skin.z2d"));
    ASSERT_EQ(out.size(), 34 + base.size());
    EXPECT_EQ(out.substr(0, 28), "Nub LayerText 2dEngine files");
    EXPECT_EQ(out[28], 1);
    const uint32_t n = uint32_t(base.size());
    EXPECT_EQ(out.substr(29, 4), std::string({char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF), char(n >> 24)}));
    EXPECT_EQ(out.substr(33, base.size()), base);
    EXPECT_EQ(uint8_t(out[33 + base.size()]), 0xFF);

    ASSERT_TRUE(engine->packLayerFile("skin.z2d", "base.jpg", "mask.jpg"));
    out = testing_support::readFile(dir.file("skin.z2d"));
    ASSERT_EQ(out.size(), 35 + base.size() + mask.size());
    EXPECT_EQ(out[28], 2);
    EXPECT_EQ(out.substr(34 + base.size(), mask.size()), mask);
    EXPECT_EQ(uint8_t(out.back()), 0xFF);
}

TEST_F(Objects2DTest, FailedPackingLeavesTheOldFileAsItWas) {
    testing_support::writeSolidJpeg(dir.file("base.jpg"), 8, 8, 1, 2, 3);
    testing_support::writeFile(dir.file("key.jpg"), "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    ASSERT_TRUE(engine->packLayerFile("skin.z2d", "base.jpg", nullptr));
    const std::string good = testing_support::readFile(dir.file("skin.z2d"));

    struct {
        std::string base, mask, message;
    } failures[] = {
        {"absent.jpg", "", "engine2D: Fatal Error, packing , can't open JPG base"},
        {"key.jpg", "", "engine2D: Fatal Error, packing , can't open JPG base"},
        {"base.jpg", "absent.jpg", "engine2D: Fatal Error, packing, can`t open Mask JPG"},
        {"base.jpg", "key.jpg", "engine2D: Fatal Error, packing, can`t open Mask JPG"},
    };
    for (const auto& f : failures) {
        EXPECT_FALSE(engine->packLayerFile("skin.z2d", f.base.c_str(), f.mask.empty() ? nullptr : f.mask.c_str()));
        EXPECT_EQ(testing_support::readFile(dir.file("skin.z2d")), good);
        ASSERT_FALSE(dialogs.dialogs().empty());
        EXPECT_EQ(dialogs.dialogs().back().text, f.message);
        EXPECT_EQ(dialogs.dialogs().back().caption, "XML parser");
    }
    EXPECT_FALSE(engine->packLayerFile("no/such/dir/skin.z2d", "base.jpg", nullptr));
    EXPECT_EQ(dialogs.dialogs().back().text, "engine2D: Fatal Error, packing. target packed file may be in use");
}

TEST_F(Objects2DTest, ImportedSkinIsPackedAndLoaded) {
    testing_support::writeSolidJpeg(dir.file("b.jpg"), 32, 16, 200, 100, 50);
    testing_support::writeSolidJpeg(dir.file("m.jpg"), 32, 16, 0, 0, 0);
    const std::string objects =
        "<object name=\"plain\" class=\"skin\" z=\"2\" fadein=\"0.1\" fadeout=\"0.1\" import=\"1\" file=\"p.z2d\""
        " texturefile=\"b.jpg\"/>\n"
        "<object name=\"masked\" class=\"skin\" z=\"3\" fadein=\"0.1\" fadeout=\"0.1\" import=\"1\" file=\"m.z2d\""
        " texturefile=\"b.jpg\" texturemaskfile=\"m.jpg\"/>\n"
        "<object name=\"nojpg\" class=\"skin\" z=\"4\" import=\"1\" file=\"x.z2d\"/>\n";
    load(objects);
    EXPECT_TRUE(engine->skins[2].hasBase());
    EXPECT_FALSE(engine->skins[2].hasMask());
    EXPECT_TRUE(engine->skins[3].hasMask());
    EXPECT_FALSE(engine->skins[4].hasBase());
    ASSERT_EQ(dialogs.dialogs().size(), 1u);
    EXPECT_EQ(dialogs.dialogs()[0].text, "engine2D: Fatal Error, No JPG given, and this is a skinned fader!");
}

TEST_F(Objects2DTest, MissingSectionMeansNoObjects) {
    const std::string path = dir.file("no2d.xml");
    testing_support::writeFile(path, "<demoproject><engineDEMO/></demoproject>");
    ::testing::internal::CaptureStderr();
    engine->loadObjects2D(path.c_str());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("engine2D"), std::string::npos);
    EXPECT_EQ(engine->layerCount, 0);
}

}  // namespace

// class="shader": a layer by its file and z, started by its FX class; one without a file or
// with a file outside the show's folder is skipped with its line.
TEST_F(Objects2DTest, ShaderObjectsAreLoadedAndStartedByTheirClass) {
    testing_support::writeFile(dir.file("a.frag"), "void mainImage(out vec4 c, in vec2 f) { c = vec4(1.0); }\n");
    const std::string said = load("<object name=\"wave\" class=\"shader\" file=\"a.frag\" z=\"20\" fadein=\"0.5\" "
                                  "fadeout=\"0.25\" blendfunc=\"4\" channel0=\"audio\"/>\n"
                                  "<object name=\"nofile\" class=\"shader\" z=\"20\"/>\n"
                                  "<object name=\"out\" class=\"shader\" file=\"../a.frag\" z=\"20\"/>\n");
    EXPECT_NE(said.find("shader skipped: it names no file"), std::string::npos) << said;
    EXPECT_NE(said.find("outside the show's folder"), std::string::npos) << said;
    ASSERT_EQ(engine->shaderLayers.count(), 1);
    EXPECT_EQ(engine->shaderLayers.find("wave"), 0);
    EXPECT_TRUE(engine->shaderLayers.hasProgram(0));
    EXPECT_EQ(engine->shaderLayers.z(0), 20);
    EXPECT_FLOAT_EQ(engine->shaderLayers.fader(0).fadeInStep(), 0.5f);
    EXPECT_EQ(engine->shaderLayers.fader(0).blendMode(), 4);

    Event e{};
    e.is3D = 0;
    e.classCode = FX_SHADER;
    std::snprintf(e.name, sizeof e.name, "wave");
    e.end = 2;
    for (float& p : e.params) p = PARAM_UNSET;
    engine->playRecord(e);
    EXPECT_TRUE(engine->shaderLayers.fader(0).enabled());
    engine->resetToStartState();
    EXPECT_FALSE(engine->shaderLayers.fader(0).enabled());
    engine->shaderLayers.release();
}
