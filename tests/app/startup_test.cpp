// The start-up sequence, the main loop and shutdown, in this process, against the recording
// scene engine: the program's state is one object, made and ended by each test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/Options.h"
#include "app/Program.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"
#include "support/recording/RecordingSceneEngine.h"

namespace {

uint32_t byteSum(const std::string& bytes) {
    uint32_t sum = 0;
    for (unsigned char c : bytes) sum += c;
    return sum - 1;
}

const std::string kScript =
    "<?xml version=\"1.0\" ?>\n<demoproject>\n"
    "<engineDEMO name=\"Order Test\" loadactions=\"1\" interactive=\"1\">\n"
    "<FX type=\"3d\" name=\"sceneA\" start=\"0\" end=\"1\"/>\n"
    "</engineDEMO>\n<engine2D>\n"
    "<object name=\"white\" class=\"flash\" fadein=\"0.5\" fadeout=\"0.5\"><color r=\"1\" g=\"1\" b=\"1\"/></object>\n"
    "</engine2D>\n</demoproject>\n";

// A scratch show folder entered for the test and left at its end; no window of an earlier test
// stays open, and none of this one's is left.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (platform::windowOpen()) platform::closeWindow();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        recording::reset();
        program = std::make_unique<Program>();
    }
    void TearDown() override {
        recording::onRender = nullptr;
        if (platform::windowOpen()) platform::closeWindow();
        platform::resetInput();
        program.reset();
        ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
    }
    testing_support::ScratchDir dir;
    std::unique_ptr<Program> program;
};

// The live loop as the program runs it; the scene engine presses Escape on the tenth frame.
TEST_F(StartupTest, RunsInOrderAndShutsDownOnEscape) {
    testing_support::writeFile("demotest.xml", kScript);
    testing_support::DialogRecorder dialogs(platform::Answer::Yes);
    recording::setThingType("sceneA", 1);
    int tickRateSeen = 0;
    recording::onRender = [&](int renders) {
        if (renders == 5) tickRateSeen = program->engine.tickRate;
        if (renders == 10) platform::applyKey(platform::VK_ESCAPE, true, false);
    };
    ASSERT_EQ(program->start(Options{}, byteSum(kScript), Screen::Live), Program::STARTED);
    EXPECT_EQ(std::string(platform::windowTitle()), "Order Test") << "the window carries the project's name";
    const int code = program->run();
    program->stop();

    EXPECT_EQ(code, 0) << "Escape ends the show with status 0";
    EXPECT_EQ(tickRateSeen, 90) << "the running show updates 90 times a second";
    ASSERT_FALSE(dialogs.dialogs().empty());
    EXPECT_EQ(dialogs.dialogs()[0].caption, "Language");
    EXPECT_EQ(dialogs.dialogs()[0].text, "English text?");
    EXPECT_EQ(program->engine.scroller.lastLine(), 47) << "Yes chose the English greetings";
    EXPECT_FALSE(platform::windowOpen()) << "the window is closed at the end";

    const std::vector<std::string> calls = recording::trace();
    const std::vector<std::string> setUp = {"zylInitFrameWork()", "zylSetInterActive(1)",
                                            "zylParseXMLText(demotest.xml)", "zylPreCacheAll()"};
    ASSERT_GT(calls.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), setUp)
        << "the scene engine starts, hears the interactive switch, parses the one copy, pre-caches";
    EXPECT_EQ(recording::sceneText, kScript) << "the scene engine reads the copy start-up read";
    EXPECT_EQ(calls.back(), "zylKill()") << "the scene engine is killed last";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "zylEnableScene(sceneA)"), calls.end())
        << "the timeline's first event plays";
}

// Scripts the show cannot start with: status 255, said on standard error (or by the dialog the
// changed script has always shown), before any window opens or the scene engine hears a word.
TEST_F(StartupTest, AScriptItCannotStartWithEndsBeforeAnyWindow) {
    struct Case {
        const char* what;
        std::function<void()> make;
        bool shipped;       // the shipped script's run: held to the built-in sum (kScript's, plus one)
        const char* says;   // on standard error, or the dialog's caption
    };
    const auto write = [](const std::string& bytes) {
        return [bytes] { testing_support::writeFile("demotest.xml", bytes); };
    };
    const Case cases[] = {
        {"changed", write(kScript), true, "Constructor"},
        {"missing", [] {}, true, "no project script: looked for demotest.xml in "},
        {"a folder", [] { std::filesystem::create_directory("demotest.xml"); }, true, "demotest.xml: is a folder"},
        {"a FIFO", [] { mkfifo("demotest.xml", 0600); }, false, "demotest.xml: is not a regular file"},
        {"half written", write(kScript.substr(0, kScript.size() / 2)), false, "demotest.xml:"},
        {"no header", write("<?xml version=\"1.0\" ?>\n<demoproject>\n</demoproject>\n"), false,
         "demotest.xml:2: error: The script has no <engineDEMO>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("demotest.xml");
        c.make();
        recording::reset();
        testing_support::DialogRecorder dialogs(platform::Answer::Yes);
        Options options;
        if (!c.shipped) options.script = "demotest.xml";
        auto show = std::make_unique<Program>();
        testing::internal::CaptureStderr();
        const int status = show->start(options, byteSum(kScript) + 1, Screen::Live);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 255);
        EXPECT_FALSE(platform::windowOpen());
        EXPECT_TRUE(recording::calls().empty()) << recording::trace().front();
        const bool byDialog = !dialogs.dialogs().empty() && dialogs.dialogs()[0].caption == c.says;
        EXPECT_TRUE(byDialog || said.find(c.says) != std::string::npos) << said;
        for (const testing_support::Dialog& d : dialogs.dialogs()) EXPECT_NE(d.caption, "Language");
    }
}

// The window the options ask for and the size the show's picture is drawn at: a window of
// another shape letterboxes the show on a canvas, a resizable one draws on a canvas too.
TEST_F(StartupTest, TheWindowAndThePictureFollowTheOptions) {
    testing_support::writeFile("demotest.xml", kScript);
    testing_support::DialogRecorder dialogs(platform::Answer::Yes);
    struct Case {
        const char* what;
        bool windowed;
        int width, height;              // --size (0: none)
        int pictureWidth, pictureHeight;
        bool canvas;
    };
    const Case cases[] = {
        {"no option", false, 0, 0, 800, 600, false},
        {"--windowed", true, 0, 0, 800, 600, true},
        {"--size 1000x500", false, 1000, 500, 666, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options options;
        options.english = 1;
        options.windowed = c.windowed;
        options.width = c.width;
        options.height = c.height;
        auto show = std::make_unique<Program>();
        ASSERT_EQ(show->start(options, byteSum(kScript), Screen::Live), Program::STARTED);
        int w = 0, h = 0;
        platform::windowSize(w, h);
        EXPECT_EQ(w, c.width ? c.width : 800);
        EXPECT_EQ(h, c.height ? c.height : 600);
        EXPECT_EQ(int(show->engine.screenWidth), c.pictureWidth);
        EXPECT_EQ(int(show->engine.screenHeight), c.pictureHeight);
        EXPECT_EQ(show->canvas.active(), c.canvas);
        EXPECT_TRUE(show->frame(FrameEnd::Shown));
        show->stop();
        EXPECT_FALSE(platform::windowOpen());
    }
}

// The faders step at the show's rate whatever the frame rate: 90 updates a second of clock at
// 60 and at 20 frames a second, as a capture steps them; a stall is not caught up.
TEST_F(StartupTest, PacedUpdatesKeepTheShowsRateWhateverTheFrameRate) {
    DemoEngine& e = program->engine;
    e.tickRate = 90;
    FlashObject& fader = e.flashes[3];
    fader.setColour(1, 1, 1);
    fader.setFadeInStep(0.001f);
    fader.start();
    e.flashOn[3] = true;
    bool done = false;
    double now = 1e6;
    auto pacedTo = [&](double ms) { done = e.pacedUpdatesUntil(e.timeAtSeconds(ms / 1000.0)) || done; };
    pacedTo(now);   // the first call updates once
    const float first = fader.alpha();
    for (double fps : {60.0, 20.0}) {
        const float before = fader.alpha();
        for (int i = 0; i < int(fps); ++i) pacedTo(now += 1000.0 / fps);
        EXPECT_NEAR(fader.alpha() - before, 0.090f, 0.0015f) << fps << " frames a second";
    }
    const float beforeStall = fader.alpha();
    pacedTo(now += 5000.0);
    EXPECT_NEAR(fader.alpha() - beforeStall, 0.001f, 0.0005f) << "a stall is not caught up";
    EXPECT_NEAR(first, 0.001f, 0.0005f);
    EXPECT_FALSE(done);
}

}  // namespace
