/*
 * Feeds hand-built scene files to Scene2D::loadSceneFile, then checks which slots end up loaded,
 * with what image and texture, and what reaches standard error. The SceneFile fixture opens the GL
 * window, calls init for an 800 by 600 screen and encodes two solid JPEGs of different widths, so
 * a slot's width shows which one it holds. A malformed table must leave every slot empty. A bad
 * slot number or an undecodable picture skips only its own entry.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/TestSupport.h"
#include "twod/Scene2D.h"
#include "z2d_test_files.h"

using namespace testing_support;
using z2d_test::le32;
using z2d_test::sceneFile;
using z2d_test::solidJpeg;

namespace {

class SceneFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensureGlWindow());
        scene.init(800, 600);
        // Red is 8 by 8 and blue 16 by 12, so widths 8 and 16 tell them apart.
        red = solidJpeg(dir, 8, 8, 255, 0, 0);
        blue = solidJpeg(dir, 16, 12, 0, 0, 255);
    }
    // Loads the bytes as a scene file; returns what went to standard error.
    std::string load(const std::string& bytes) {
        // Each call overwrites the same scene.z2d, and the fixture's scene keeps what earlier
        // loads in the test filled.
        writeFile(path(), bytes);
        testing::internal::CaptureStderr();
        scene.loadSceneFile(path().c_str());
        return testing::internal::GetCapturedStderr();
    }
    std::string path() const { return dir.file("scene.z2d"); }
    // Counts loaded slots directly, as a check on loadedCount. loadedCount counts loaded entries,
    // so it is higher when a slot is named twice.
    int loadedSlots() const {
        int n = 0;
        for (int i = 0; i < SCENE2D_SLOTS; ++i) n += scene.slot(i).loaded ? 1 : 0;
        return n;
    }
    ScratchDir dir;
    Scene2D scene;
    std::string red, blue;
};

// Leaves the texture bound and reads the width of mip level 0.
int textureWidth(GLuint texture) {
    GLint w = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    return w;
}

}  // namespace

TEST_F(SceneFile, EntriesFillTheirSlotsWithImagesAndTextures) {
    const std::string longName(255, 'n');
    // An empty name and a 255-byte name, the longest a one-byte length holds, both load.
    load(sceneFile({{"", 2, red}, {longName, 7, blue}}));
    EXPECT_EQ(scene.loadedCount(), 2);
    EXPECT_EQ(loadedSlots(), 2);
    const Sprite2D& a = scene.slot(2);
    const Sprite2D& b = scene.slot(7);
    EXPECT_TRUE(a.loaded && a.visible && a.tinted);
    EXPECT_EQ(a.imageWidth, 8);
    EXPECT_EQ(b.imageWidth, 16);
    EXPECT_EQ(b.imageHeight, 12);
    EXPECT_EQ(b.screenWidth, 800);
    EXPECT_EQ(b.screenHeight, 600);
    EXPECT_EQ(textureWidth(scene.texture(7)), 16);
    // The picture lives in its texture; the decoded copy is not kept beside it.
    EXPECT_TRUE(b.pixels.empty());
    // Reads level 0 back as RGBA. Byte 2 is the blue channel of the first texel, 255 for the blue
    // picture less JPEG error.
    std::vector<unsigned char> uploaded(16u * 12u * 4u);
    glBindTexture(GL_TEXTURE_2D, scene.texture(7));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
    EXPECT_NEAR(uploaded[2], 255, 4);
}

TEST_F(SceneFile, NoEntriesLoadsNothing) {
    load(sceneFile({}));
    EXPECT_EQ(scene.loadedCount(), 0);
    EXPECT_EQ(loadedSlots(), 0);
}

TEST_F(SceneFile, ASlotNamedTwiceTakesTheLaterImage) {
    load(sceneFile({{"a", 1, red}, {"b", 1, blue}}));
    // Both entries count as loaded, yet slot 1 ends with only the second, 16-wide picture and a
    // texture of that width.
    EXPECT_EQ(scene.loadedCount(), 2);
    EXPECT_EQ(scene.slot(1).imageWidth, 16);
    EXPECT_EQ(textureWidth(scene.texture(1)), 16);
}

TEST_F(SceneFile, SlotsOutsideTheSceneAreSkippedAndReadingGoesOn) {
    // Slots 10 and 255 lie outside the scene. Each is reported by number along with the file path,
    // and the entry after them still loads.
    const std::string err = load(sceneFile({{"far", 10, red}, {"worse", 255, red}, {"ok", 4, blue}}));
    EXPECT_NE(err.find(path()), std::string::npos) << err;
    EXPECT_NE(err.find("slot 10"), std::string::npos) << err;
    EXPECT_NE(err.find("slot 255"), std::string::npos) << err;
    EXPECT_EQ(scene.loadedCount(), 1);
    EXPECT_TRUE(scene.slot(4).loaded);
}

TEST_F(SceneFile, AMissingFileShowsTheBoxAndLoadsNothing) {
    // The recorder is made before the load and read after it, so the one dialog the missing file
    // raises is captured.
    DialogRecorder recorder;
    testing::internal::CaptureStderr();
    scene.loadSceneFile(dir.file("absent.z2d").c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(dir.file("absent.z2d")), std::string::npos) << err;
    ASSERT_EQ(recorder.dialogs().size(), 1u);
    const Dialog& d = recorder.dialogs()[0];
    EXPECT_EQ(d.text, "Z2D Scene File Not Founde.");
    EXPECT_EQ(d.caption, "Z2D Loading ERROR");
    EXPECT_EQ(d.icon, platform::Icon::Information);
    EXPECT_EQ(d.buttons, platform::Buttons::Ok);
    EXPECT_EQ(scene.loadedCount(), 0);
}

TEST_F(SceneFile, MalformedTablesLoadNothingAndNameTheFile) {
    const std::string good = sceneFile({{"a", 0, red}, {"b", 1, blue}});
    const std::string head = z2d_test::kSignature + '\0';
    // firstEntry stops just before the four length bytes of an entry named a in slot 1, so the
    // length cases can put any value there.
    const std::string firstEntry = head + char(2) + char(1) + "a" + char(0);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no count byte", z2d_test::kSignature},
        {"cut in the entry header", good.substr(0, head.size() + 1 + 1 + 1 + 1 + 2)},
        {"cut inside the name", head + char(1) + char(200) + "abc"},
        {"cut in the last stream", good.substr(0, good.size() - 20)},
        {"negative length", firstEntry + le32(-5) + red + '\xFF'},
        {"zero length", firstEntry + le32(0) + red + '\xFF'},
        {"oversized length", firstEntry + le32(0x7FFFFFFF) + red + '\xFF'},
        {"more entries than the file holds", head + char(3) + good.substr(head.size() + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene per case means no slot is left over from an earlier case. Every case, even
        // one cut only in the last stream, must load no slot at all.
        Scene2D fresh;
        fresh.init(800, 600);
        writeFile(path(), c.bytes);
        testing::internal::CaptureStderr();
        fresh.loadSceneFile(path().c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(path()), std::string::npos) << err;
        EXPECT_EQ(fresh.loadedCount(), 0);
        for (int i = 0; i < SCENE2D_SLOTS; ++i) EXPECT_FALSE(fresh.slot(i).loaded);
    }
}

TEST_F(SceneFile, AnUndecodableStreamLeavesItsSlotEmptyAndTheOthersLoad) {
    // Forty x bytes are not a JPEG and bring the decoder's own message. The damaged stream is
    // reported with the path and slot 5, and slot 4 after both still loads.
    const std::string err = load(sceneFile(
        {{"junk", 3, std::string(40, 'x')}, {"damaged", 5, z2d_test::damagedJpeg(dir)}, {"ok", 4, red}}));
    EXPECT_NE(err.find("Not a JPEG file"), std::string::npos) << err;
    EXPECT_NE(err.find(path() + ": the picture for slot 5"), std::string::npos) << err;
    EXPECT_FALSE(scene.slot(3).loaded);
    EXPECT_FALSE(scene.slot(5).loaded);
    EXPECT_TRUE(scene.slot(5).pixels.empty());
    EXPECT_TRUE(scene.slot(4).loaded);
    EXPECT_EQ(scene.loadedCount(), 1);
}

TEST_F(SceneFile, LoadingBeforeInitLoadsNothing) {
    // Without init nothing is loaded, and the path is still reported.
    Scene2D uninitialised;
    writeFile(path(), sceneFile({{"a", 0, red}}));
    testing::internal::CaptureStderr();
    uninitialised.loadSceneFile(path().c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path()), std::string::npos) << err;
    EXPECT_EQ(uninitialised.loadedCount(), 0);
    EXPECT_FALSE(uninitialised.slot(0).loaded);
}
