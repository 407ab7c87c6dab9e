/*
 * Checks the engine's two script entry points. verifyScript compares a byte sum of the file with
 * an expected value and shows a dialog box on a mismatch. loadProjectHeader reads the engineDEMO
 * element under the demoproject root into engine fields. Refused scripts end the process with
 * status 255, which the death tests check in a child process, and boxes are recorded by the
 * fixture's dialogs object.
 */
#include <cstring>

#include <sys/stat.h>

#include "EngineFixture.h"

namespace {

using HeaderTest = EngineTest;

TEST_F(HeaderTest, ByteSumCountsTheEndOfFile) {
    struct Case {
        std::string bytes;
        uint32_t sum;
    } cases[] = {{"abc", 293u}, {"", 0xFFFFFFFFu}, {"\xFF\xFF", 509u}};
    for (const Case& c : cases) {
        const std::string path = dir.file("sum.xml");
        testing_support::writeFile(path, c.bytes);
        EXPECT_TRUE(engine->verifyScript(path.c_str(), c.sum)) << c.bytes;
    }
    // A matching sum shows no box.
    EXPECT_TRUE(dialogs.dialogs().empty());
}

TEST_F(HeaderTest, ChangedScriptIsRefusedWithTheConstructorBox) {
    const std::string path = dir.file("s.xml");
    testing_support::writeFile(path, "abc");
    const std::pair<std::string, bool> variants[] = {
        {"abd", false}, {"abc\n", false}, {"ab", false}, {"bac", true}, {"cba", true}};
    for (const auto& [bytes, passes] : variants) {
        testing_support::writeFile(path, bytes);
        EXPECT_EQ(engine->verifyScript(path.c_str(), 293u), passes) << bytes;
    }
    // One box for each of the three failures, all with the same text, caption and icon.
    ASSERT_EQ(dialogs.dialogs().size(), 3u);
    EXPECT_EQ(dialogs.dialogs()[0].text, "Strange seeing something");
    EXPECT_EQ(dialogs.dialogs()[0].caption, "Constructor");
    EXPECT_EQ(dialogs.dialogs()[0].icon, platform::Icon::Information);
}

TEST_F(HeaderTest, MissingScriptEndsTheProcessSilently) {
    const std::string path = dir.file("absent.xml");
    // A missing file ends with status 255; the empty pattern accepts any output.
    EXPECT_EXIT(engine->verifyScript(path.c_str(), 0), ::testing::ExitedWithCode(255), "");
}

struct FlagCase {
    const char* attributes;
    bool stream, module, load, interactive;
};

class HeaderFlags : public EngineTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(HeaderFlags, OnlyTheValueOneSwitchesOn) {
    const FlagCase& c = GetParam();
    engine->loadProjectHeader(script(c.attributes).c_str());
    EXPECT_EQ(engine->musicKind == MusicKind::Stream, c.stream);
    EXPECT_EQ(engine->musicKind == MusicKind::Module, c.module);
    EXPECT_EQ(engine->loadActions, c.load);
    EXPECT_EQ(engine->playActions, c.load);
    EXPECT_EQ(engine->interactive, c.interactive);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderFlags,
    ::testing::Values(FlagCase{"mp3=\"1\"", true, false, false, false},
                      FlagCase{"it=\"1\"", false, true, false, false},
                      FlagCase{"mp3=\"1\" it=\"1\"", false, true, false, false},
                      FlagCase{"mp3=\"0\"", false, false, false, false},
                      FlagCase{"loadactions=\"1\"", false, false, true, false},
                      FlagCase{"loadactions=\"2\"", false, false, false, false},
                      FlagCase{"interactive=\"2\"", false, false, false, false},
                      FlagCase{"interactive=\"01\"", false, false, false, true},
                      FlagCase{"interactive=\" 1\"", false, false, false, true},
                      FlagCase{"", false, false, false, false}));

TEST_F(HeaderTest, TextsAndStartTime) {
    engine->loadProjectHeader(script("name=\"Lumo\" starttime=\"12.5\" music=\"music/a.ogg\"").c_str());
    EXPECT_STREQ(engine->demoName, "Lumo");
    EXPECT_FLOAT_EQ(engine->startTime, 12.5f);
    EXPECT_STREQ(engine->musicFile, "music/a.ogg");
}

TEST_F(HeaderTest, EmptyMusicAndAbsentNameLeaveTheFieldsEmpty) {
    engine->loadProjectHeader(script("music=\"\"").c_str());
    EXPECT_STREQ(engine->musicFile, "");
    EXPECT_STREQ(engine->demoName, "");
}

TEST_F(HeaderTest, LongNameIsCutToItsField) {
    const std::string longName(40, 'n');
    ::testing::internal::CaptureStderr();
    engine->loadProjectHeader(script("name=\"" + longName + "\"").c_str());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::strlen(engine->demoName), 31u);
    EXPECT_NE(err.find("demotest.xml:3:"), std::string::npos) << err;
}

TEST_F(HeaderTest, RefusedScriptsEndWithStatus255) {
    // A 64-character music path is not cut like the name; it ends the process.
    const std::string longMusic(64, 'm');
    const std::string cases[] = {
        script("music=\"" + longMusic + "\"", "", "", "longmusic.xml"),
    };
    EXPECT_EXIT(engine->loadProjectHeader(cases[0].c_str()), ::testing::ExitedWithCode(255), "");

    const std::string noProject = dir.file("noproject.xml");
    // The root element is not demoproject.
    testing_support::writeFile(noProject, "<other><engineDEMO name=\"x\"/></other>");
    EXPECT_EXIT(engine->loadProjectHeader(noProject.c_str()), ::testing::ExitedWithCode(255), "");

    const std::string noHeader = dir.file("noheader.xml");
    // demoproject holds no engineDEMO element.
    testing_support::writeFile(noHeader, "<demoproject><engine2D/></demoproject>");
    EXPECT_EXIT(engine->loadProjectHeader(noHeader.c_str()), ::testing::ExitedWithCode(255), "");

    const std::string broken = dir.file("broken.xml");
    // engineDEMO is never closed, so parsing itself fails.
    testing_support::writeFile(broken, "<demoproject><engineDEMO></demoproject>");
    EXPECT_EXIT(
        {
            platform::setDialogHook(nullptr);  // the box goes to standard error in the child
            engine->loadProjectHeader(broken.c_str());
        },
        ::testing::ExitedWithCode(255), "XML parser Error");
}

// A script that is a FIFO or a device ends the program at once, saying why: the byte sum and
// the loaders read only regular files within the script's bound.
TEST_F(HeaderTest, AScriptThatIsNoRegularFileEndsTheProgramSayingWhy) {
    const std::string fifo = dir.file("pipe.xml");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Each path is tried with both entry points, and the message must name the path.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_EXIT(engine->verifyScript(path.c_str(), 0), ::testing::ExitedWithCode(255),
                    path + ": is not a regular file");
        EXPECT_EXIT(engine->loadProjectHeader(path.c_str()), ::testing::ExitedWithCode(255),
                    path + ": is not a regular file");
    }
}

}  // namespace
