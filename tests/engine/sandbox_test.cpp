// A show from others loads inside its folder: the skins and music its script names outside the
// folder are refused, each with the script's line, and nothing outside the folder changes or is
// created (the packing that wrote over a .bashrc and copied a private key out).
#include <unistd.h>

#include <filesystem>

#include "EngineFixture.h"
#include "support/HostileShow.h"

namespace {

class SandboxTest : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        EngineTest::SetUp();
        engine->screenWidth = 800;
        engine->screenHeight = 600;
        ASSERT_EQ(chdir(hostile.show.c_str()), 0);
        entered = true;
    }
    testing_support::HostileShow hostile;
};

TEST_F(SandboxTest, SkinsAndMusicOutsideTheFolderAreRefusedWithTheirLinesAndNothingOutsideChanges) {
    const std::string before = hostile.outside();
    ::testing::internal::CaptureStderr();
    engine->loadProjectHeader(hostile.script.c_str());
    engine->loadObjects2D(hostile.script.c_str());
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(hostile.outside(), before);
    for (int line : hostile.outsideLines) {
        const std::string at = "demotest.xml:" + std::to_string(line) + ": error: ";
        const size_t found = err.find(at);
        ASSERT_NE(found, std::string::npos) << at << "\n" << err;
        EXPECT_NE(err.find("outside the show's folder", found), std::string::npos) << err;
    }
    EXPECT_STREQ(engine->musicFile, "");   // not played: the show runs silently on its clock
    EXPECT_EQ(engine->musicKind, MusicKind::None);
    for (int z = 1; z <= 5; ++z) {
        SCOPED_TRACE(z);
        EXPECT_FALSE(engine->skins[z].hasBase());
        EXPECT_FALSE(engine->skins[z].hasMask());
        EXPECT_STREQ(engine->skins[z].name(), "");   // skipped: the show goes on without it
    }
    EXPECT_FALSE(std::filesystem::exists("copy.z2d"));
    EXPECT_TRUE(dialogs.dialogs().empty());
}

}  // namespace
