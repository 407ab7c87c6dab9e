// The start-up sequence, main loop and shutdown, in a child process of their own (the program's
// objects are static), against the recording scene engine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/Startup.h"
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

int failures = 0;
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

// Runs the show; the scene engine presses Escape on the tenth frame. Exits 0 when every
// check held.
[[noreturn]] void runAndCheck(const std::string& folder, const std::string& script) {
    if (chdir(folder.c_str()) != 0) std::exit(90);
    testing_support::writeFile("demotest.xml", script);
    testing_support::DialogRecorder dialogs(platform::Answer::Yes);
    recording::reset();
    recording::setThingType("sceneA", 1);
    int tickRateSeen = 0;
    recording::onRender = [&](int renders) {
        if (renders == 5) tickRateSeen = engine().tickRate;
        if (renders == 10) platform::applyKey(platform::VK_ESCAPE, true, false);
    };
    const int code = runShow(byteSum(script));

    check(code == 0, "Escape ends the show with status 0");
    check(tickRateSeen == 90, "the running show updates 90 times a second");
    check(!dialogs.dialogs().empty() && dialogs.dialogs()[0].caption == "Language" &&
              dialogs.dialogs()[0].text == "English text?",
          "the language is asked first");
    check(engine().scroller.lastLine() == 47, "Yes chose the English greetings");
    check(std::string(platform::windowTitle()) == "Order Test", "the window carries the project's name");
    check(!platform::windowOpen(), "the window is closed at the end");

    const std::vector<std::string> calls = recording::trace();
    const std::vector<std::string> setUp = {"zylInitFrameWork()", "zylSetInterActive(1)",
                                            "zylParseXMLScript(demotest.xml)", "zylPreCacheAll()"};
    check(calls.size() > 8 && std::vector<std::string>(calls.begin(), calls.begin() + 4) == setUp,
          "the scene engine starts, hears the interactive switch, parses, pre-caches");
    check(!calls.empty() && calls.back() == "zylKill()", "the scene engine is killed last");
    check(std::find(calls.begin(), calls.end(), "zylEnableScene(sceneA)") != calls.end(),
          "the timeline's first event plays");
    for (const std::string& c : calls) std::fprintf(stderr, "%s\n", c.c_str());
    std::exit(failures == 0 ? 0 : 1);
}

TEST(Startup, RunsInOrderAndShutsDownOnEscape) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing_support::ScratchDir dir;
    EXPECT_EXIT(runAndCheck(dir.path(), kScript), ::testing::ExitedWithCode(0), "");
}

// The faders step at the show's rate whatever the frame rate: 90 updates a second of clock at
// 60 and at 20 frames a second, as a capture steps them; a stall is not caught up.
TEST(PacedTick, UpdatesAtTheShowsRateWhateverTheFrameRate) {
    DemoEngine& e = engine();
    e.tickRate = 90;
    FlashObject& fader = e.flashes[3];
    fader.setColour(1, 1, 1);
    fader.setFadeInStep(0.001f);
    fader.start();
    e.flashOn[3] = true;
    bool done = false;
    double now = 1e6;
    auto pacedTo = [&](double ms) { pacedTicksUntil(e.timeAtSeconds(ms / 1000.0), done); };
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
    e.flashOn[3] = false;
}

TEST(Startup, ChangedScriptOpensNoWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing_support::ScratchDir dir;
    auto refused = [&] {
        if (chdir(dir.path().c_str()) != 0) std::exit(90);
        testing_support::writeFile("demotest.xml", kScript);
        recording::reset();
        const int code = runShow(byteSum(kScript) + 1);
        std::fprintf(stderr, "status %d, window %d, calls %zu\n", code, int(platform::windowOpen()),
                     recording::calls().size());
        std::exit(code == 255 && recording::calls().empty() ? 0 : 1);
    };
    EXPECT_EXIT(refused(), ::testing::ExitedWithCode(0), "Constructor");
}

}  // namespace
