// One load path: start-up, F9 and the author's reload load the script by DemoEngine::loadShow,
// from one copy, in one order, header and pre-cache included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AuthorMode.h"
#include "app/Options.h"
#include "app/Program.h"
#include "engine/ZYL_DemoEngine.h"
#include "engine/script/EventClasses.h"
#include "platform/Platform.h"
#include "support/TestMusic.h"
#include "support/TestSupport.h"
#include "support/recording/RecordingSceneEngine.h"

namespace {

std::string script(const std::string& header, const char* line) {
    return "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO " + header +
           " loadactions=\"1\" interactive=\"1\">\n<FX type=\"3d\" name=\"room\" start=\"0\" end=\"1\"/>\n"
           "<FX type=\"2d\" class=\"flash\" name=\"white\" start=\"0.5\" end=\"1\" maxalpha=\"0.25\"/>\n"
           "</engineDEMO>\n<engine2D>\n"
           "<object name=\"white\" class=\"flash\" fadein=\"0.5\" fadeout=\"0.5\"><color r=\"1\" g=\"1\" b=\"1\"/></object>\n"
           "</engine2D>\n<greetings lang=\"en\">\n<line>" +
           line + "</line>\n</greetings>\n</demoproject>\n";
}

// The scene engine's loading calls, in order.
std::vector<std::string> loadCalls() {
    return recording::trace({"zylSetInterActive", "zylParseXMLScript", "zylParseXMLText", "zylPreCacheAll"});
}

class LoadPath : public ::testing::Test {
protected:
    void SetUp() override {
        if (platform::windowOpen()) platform::closeWindow();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        testing_support::writeSilentWav("tune.wav", 4.0);
        recording::reset();
    }
    void TearDown() override {
        if (program) program->stop();
        program.reset();
        ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
    }
    // The program started on `text` as a capture starts it (a fixed window, no questions).
    void start(const std::string& text) {
        testing_support::writeFile("demotest.xml", text);
        Options options;
        options.script = "demotest.xml";
        options.english = 1;
        program = std::make_unique<Program>();
        ASSERT_EQ(program->start(options, 0, Screen::FixedWindow), Program::STARTED);
    }
    testing_support::ScratchDir dir;
    std::unique_ptr<Program> program;
};

// F9 reads the header again (name, start time, music) and pre-caches the scenes it read, as
// start-up does; the command line's start time still outranks the script's.
TEST_F(LoadPath, F9ReadsTheHeaderAndPreCaches) {
    start(script("name=\"Before\" starttime=\"0\"", "before"));
    DemoEngine& e = program->engine;
    EXPECT_STREQ(e.demoName, "Before");
    EXPECT_EQ(e.musicKind, MusicKind::None);

    testing_support::writeFile("demotest.xml", script("name=\"After\" starttime=\"1.5\" mp3=\"1\" music=\"tune.wav\"", "after"));
    recording::reset();
    e.reloadShow();
    EXPECT_STREQ(e.demoName, "After");
    EXPECT_FLOAT_EQ(e.startTime, 1.5f);
    EXPECT_EQ(e.musicKind, MusicKind::Stream);
    EXPECT_STREQ(e.musicFile, "tune.wav");
    EXPECT_NE(e.music.channel, 0u) << "the new music plays";
    EXPECT_NEAR(e.frameTime().musicTime, 1.5f, 0.05f) << "from the new start time";
    EXPECT_STREQ(e.scroller.line(0), "after");
    EXPECT_EQ(e.tickRate, SHOW_TICK_RATE) << "the faders keep the show's rate";
    EXPECT_EQ(loadCalls(), (std::vector<std::string>{"zylSetInterActive(1)", "zylParseXMLText(demotest.xml)",
                                                     "zylPreCacheAll()"}));

    e.startTimeAsked = 0.5f;   // as --start 0.5 asks
    e.reloadShow();
    EXPECT_FLOAT_EQ(e.startTime, 0.5f);
    EXPECT_NEAR(e.frameTime().musicTime, 0.5f, 0.05f);
}

// Start-up, F9 and the author's reload hand the scene engine the same calls in the same order,
// each from the one copy of the script it read.
TEST_F(LoadPath, StartUpF9AndTheAuthorsReloadLoadInOneOrder) {
    const std::string text = script("name=\"Same\" mp3=\"1\" music=\"tune.wav\"", "same");
    start(text);
    DemoEngine& e = program->engine;
    const std::vector<std::string> atStart = loadCalls();
    ASSERT_EQ(atStart.size(), 3u);
    EXPECT_EQ(recording::sceneText, text);
    // The timeline keeps what its entries say, whichever load read it.
    const auto maxAlpha = [&] {
        for (int i = 0; i < e.events.count(); ++i)
            if (std::string(e.events.record(i).name) == "white") return e.events.record(i).params[slot::MAX_ALPHA];
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(maxAlpha(), 0.25f);

    recording::reset();
    e.reloadShow();
    EXPECT_EQ(loadCalls(), atStart) << "F9";
    EXPECT_EQ(recording::sceneText, text);
    EXPECT_FLOAT_EQ(maxAlpha(), 0.25f);

    recording::reset();
    ASSERT_TRUE(author::reloadAtCurrentTime(program->authorState, e)) << program->authorState.error;
    EXPECT_EQ(loadCalls(), atStart) << "the author's reload";
    EXPECT_EQ(e.tickRate, SHOW_TICK_RATE);
    EXPECT_FLOAT_EQ(maxAlpha(), 0.25f);
    EXPECT_EQ(recording::sceneText, text);
    EXPECT_STREQ(e.scroller.line(0), "same");
}

}  // namespace
