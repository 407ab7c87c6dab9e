/*
 * Feeds hand-built skin files to FlashObject::loadSkinFile and checks the base and mask textures
 * it keeps. A skin file is the 28-byte signature and a one-byte count, then the base's four-byte
 * length, its JPEG bytes and a 0xFF byte; when the count is 2, the mask stream follows. The base
 * length therefore ends at offset 33. A count of 2 gives a masked skin and any other count a
 * base-only one. A failed load leaves no images, whatever was loaded before.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/TestSupport.h"
#include "twod/Scene2D.h"
#include "twod/ZYL_2D_Flash.h"
#include "z2d_test_files.h"

using namespace testing_support;
using z2d_test::kSignature;
using z2d_test::le32;
using z2d_test::skinFile;

namespace {

// Binds the texture and reads level 0's GL_TEXTURE_WIDTH or GL_TEXTURE_HEIGHT.
int textureSize(GLuint texture, GLenum which) {
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &v);
    return v;
}

class SkinFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensureGlWindow());
        skin.reset(800, 600);
        skin.setColour(1, 1, 1);
        // Base 32 by 16 and mask 8 by 24 differ in both sides, so texture sizes show which picture
        // went where.
        base = z2d_test::solidJpeg(dir, 32, 16, 250, 10, 10);
        mask = z2d_test::solidJpeg(dir, 8, 24, 40, 40, 40);
    }
    std::string load(const std::string& bytes) {
        writeFile(path(), bytes);
        testing::internal::CaptureStderr();
        skin.loadSkinFile(path().c_str());
        return testing::internal::GetCapturedStderr();
    }
    // Both flags must be off and both texture names zero.
    void expectNoImages() {
        EXPECT_FALSE(skin.hasBase());
        EXPECT_FALSE(skin.hasMask());
        EXPECT_EQ(skin.baseTexture(), 0u);
        EXPECT_EQ(skin.maskTexture(), 0u);
    }
    std::string path() const { return dir.file("skin.z2d"); }
    ScratchDir dir;
    FlashObject skin;
    std::string base, mask;
};

}  // namespace

TEST_F(SkinFile, BaseOnlyLoadsATexturedSkin) {
    load(skinFile(1, base));
    EXPECT_TRUE(skin.hasBase());
    EXPECT_FALSE(skin.hasMask());
    ASSERT_TRUE(glIsTexture(skin.baseTexture()));
    EXPECT_NE(skin.maskTexture(), 0u);  // both names are made whatever the count
    // 32 by 16 shows the base picture went to the base texture.
    EXPECT_EQ(textureSize(skin.baseTexture(), GL_TEXTURE_WIDTH), 32);
    EXPECT_EQ(textureSize(skin.baseTexture(), GL_TEXTURE_HEIGHT), 16);
}

TEST_F(SkinFile, CountTwoLoadsAMaskedSkin) {
    load(skinFile(2, base, mask));
    // With a count of 2, hasBase is off even though the base picture fills the base texture, as
    // the width check shows.
    EXPECT_FALSE(skin.hasBase());
    EXPECT_TRUE(skin.hasMask());
    EXPECT_EQ(textureSize(skin.baseTexture(), GL_TEXTURE_WIDTH), 32);
    EXPECT_EQ(textureSize(skin.maskTexture(), GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(textureSize(skin.maskTexture(), GL_TEXTURE_HEIGHT), 24);
}

TEST_F(SkinFile, CountsOtherThanTwoMeanOneImage) {
    // Each file carries mask bytes after the base, but they are used only when the count is
    // exactly 2.
    for (int count : {0, 1, 128, 200, 255}) {
        SCOPED_TRACE(count);
        load(skinFile(count, base, mask));
        EXPECT_TRUE(skin.hasBase());
        EXPECT_FALSE(skin.hasMask());
    }
}

TEST_F(SkinFile, AMaskWithoutItsSeparatorDoesNotDecodeAndTheSkinStaysUnmasked) {
    std::string bytes = skinFile(2, base, mask);
    bytes.erase(33 + base.size(), 1);  // the 0xFF after the base stream
    // With that byte gone, everything after the base sits one byte earlier. The mask then fails to
    // decode with the decoder's message, while the base still loads.
    const std::string err = load(bytes);
    EXPECT_NE(err.find("Not a JPEG file"), std::string::npos) << err;
    EXPECT_TRUE(skin.hasBase());
    EXPECT_FALSE(skin.hasMask());
}

TEST_F(SkinFile, ADamagedMaskLeavesABaseOnlySkinAndADamagedBaseNoImages) {
    const std::string damaged = z2d_test::damagedJpeg(dir);
    // A failed mask still leaves the base usable, but a failed base loses the mask too, though the
    // mask bytes are good.
    std::string err = load(skinFile(2, base, damaged));
    EXPECT_NE(err.find(path()), std::string::npos) << err;
    EXPECT_TRUE(skin.hasBase());
    EXPECT_FALSE(skin.hasMask());

    err = load(skinFile(2, damaged, mask));
    EXPECT_NE(err.find(path()), std::string::npos) << err;
    EXPECT_FALSE(skin.hasBase());
    EXPECT_FALSE(skin.hasMask());
}

TEST_F(SkinFile, AMissingFileShowsTheBoxAndDropsEarlierImages) {
    load(skinFile(2, base, mask));
    const GLuint oldBase = skin.baseTexture(), oldMask = skin.maskTexture();
    DialogRecorder recorder;
    testing::internal::CaptureStderr();
    skin.loadSkinFile(dir.file("absent.z2d").c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(dir.file("absent.z2d")), std::string::npos) << err;
    ASSERT_EQ(recorder.dialogs().size(), 1u);
    EXPECT_EQ(recorder.dialogs()[0].text, "Z2D Scene File Not Founde.");
    EXPECT_EQ(recorder.dialogs()[0].caption, "Z2D Loading ERROR");
    EXPECT_EQ(recorder.dialogs()[0].icon, platform::Icon::Information);
    EXPECT_EQ(recorder.dialogs()[0].buttons, platform::Buttons::Ok);
    expectNoImages();
    // The earlier load's texture names must be deleted, not just forgotten.
    EXPECT_FALSE(glIsTexture(oldBase));
    EXPECT_FALSE(glIsTexture(oldMask));
}

TEST_F(SkinFile, ReloadingFreesTheTexturesOfTheEarlierLoad) {
    load(skinFile(2, base, mask));
    const GLuint oldBase = skin.baseTexture(), oldMask = skin.maskTexture();
    load(skinFile(1, mask));
    const GLuint now[] = {skin.baseTexture(), skin.maskTexture()};
    // GL may hand an old name out again for the new load; any old name not reused must no longer
    // be a texture. The count-1 file holds the 8-wide mask picture, which becomes the base.
    for (GLuint old : {oldBase, oldMask}) {
        const bool reused = old == now[0] || old == now[1];
        EXPECT_TRUE(reused || !glIsTexture(old)) << old;
    }
    EXPECT_TRUE(skin.hasBase());
    EXPECT_EQ(textureSize(skin.baseTexture(), GL_TEXTURE_WIDTH), 8);
}

TEST_F(SkinFile, MalformedFilesLeaveTheSkinWithoutImages) {
    const std::string good = skinFile(2, base, mask);
    const std::string head = kSignature + char(1);
    // Cases cut the file at each field in turn, give the base a length of −1, 0 or 0x7FFFFFFF, or
    // claim a mask that is absent. The wrong-signature case keeps the rest of a good file after 28
    // different bytes.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in the signature", kSignature.substr(0, 10)},
        {"cut in the length", head + "\x10\x00"},
        {"wrong signature", "Nub LayerText 2dEngine filez" + good.substr(28)},
        {"negative length", head + le32(-1) + base + '\xFF'},
        {"zero length", head + le32(0) + base + '\xFF'},
        {"oversized length", head + le32(0x7FFFFFFF) + base + '\xFF'},
        {"base runs past the end", skinFile(1, base).substr(0, 33 + base.size() / 2)},
        {"count two without a mask", skinFile(2, base)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good load comes first, so expectNoImages shows the bad load cleared the skin rather
        // than never filling it.
        load(skinFile(1, base));  // an earlier good load, dropped by the bad one
        const std::string err = load(c.bytes);
        EXPECT_NE(err.find(path()), std::string::npos) << err;
        expectNoImages();
    }
}

// A FIFO or a device in a skin's or a loading picture's place is refused at once, by name, as a
// missing file is: never a wait for a writer, never an endless read.
TEST_F(SkinFile, FifosAndDevicesAreRefusedWithoutWaitingOrReading) {
    const std::string fifo = dir.file("pipe.z2d");
    // Opening a FIFO for reading with no writer would block, /dev/zero never ends, and the scratch
    // directory is not a file. Each must be refused by its type before any read.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Scene2D scene;
    scene.init(800, 600);
    // Both loaders run for each path. The two messages name it once as a skin file and once as a
    // scene file, and each loader raises one dialog.
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path);
        DialogRecorder recorder;
        testing::internal::CaptureStderr();
        skin.loadSkinFile(path.c_str());
        scene.loadSceneFile(path.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("skin file " + path + ": is "), std::string::npos) << err;
        EXPECT_NE(err.find("scene file " + path + ": is "), std::string::npos) << err;
        EXPECT_EQ(recorder.dialogs().size(), 2u);
        expectNoImages();
        EXPECT_FALSE(scene.slot(0).loaded);
    }
}
