// The author's live reload reads the script's greetings and key map again with everything else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AuthorMode.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"
#include "support/recording/RecordingSceneEngine.h"

namespace {

std::string project(const char* line, const char* scene) {
    return std::string("<?xml version=\"1.0\" ?>\n<demoproject>\n"
                       "<engineDEMO loadactions=\"1\" interactive=\"1\">\n</engineDEMO>\n<engine2D/>\n"
                       "<greetings lang=\"en\">\n<line>") +
           line + "</line>\n</greetings>\n<keys>\n<key name=\"1\" action=\"scene\" target=\"" + scene +
           "\"/>\n</keys>\n</demoproject>\n";
}

TEST(AuthorReload, PicksUpEditedGreetingsAndKeys) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    testing_support::ScratchDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    recording::reset();
    auto engine = std::make_unique<DemoEngine>();
    engine->scroller.useEnglish();
    testing_support::writeFile("demotest.xml", project("before", "room"));
    engine->loadProjectHeader("demotest.xml");
    engine->loadObjects2D("demotest.xml");
    engine->loadGreetingsAndKeys("demotest.xml");
    EXPECT_STREQ(engine->scroller.line(0), "before");

    testing_support::writeFile("demotest.xml", project("after", "hall"));
    ASSERT_TRUE(author::reloadAtCurrentTime(*engine));
    EXPECT_STREQ(engine->scroller.line(0), "after");
    recording::reset();
    bool keys[256] = {};
    keys['1'] = true;
    engine->handleKeys(keys);
    EXPECT_EQ(recording::trace({"zylEnableScene"}), std::vector<std::string>{"zylEnableScene(hall)"});
    engine.reset();
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

}  // namespace

namespace {

// The paced updates follow the author's clock: it stands while paused and runs at the chosen
// speed, so a fade keeps time with the music time on screen.
TEST(AuthorClock, StandsWhilePausedAndRunsAtTheSpeed) {
    DemoEngine show;
    bool keys[256] = {}, pressed[256] = {};
    auto pass = [&](double ms, int key = -1) {
        if (key >= 0) keys[key] = pressed[key] = true;
        author::frame(show, keys, pressed, ms);
        if (key >= 0) keys[key] = pressed[key] = false;
        return author::showClockMs();
    };
    const double start = pass(1000);
    EXPECT_DOUBLE_EQ(pass(1100) - start, 100.0);
    // A pass that pauses counts nothing since the last; one that resumes counts its step.
    const double atPause = pass(1200, platform::VK_SPACE);
    EXPECT_DOUBLE_EQ(atPause - start, 100.0);
    EXPECT_DOUBLE_EQ(pass(1500), atPause);
    pass(1600, platform::VK_OEM_MINUS);   // three quarters speed, still paused
    EXPECT_DOUBLE_EQ(pass(1700), atPause);
    const double atResume = pass(1800, platform::VK_SPACE);
    EXPECT_DOUBLE_EQ(atResume - atPause, 75.0);
    EXPECT_DOUBLE_EQ(pass(2000) - atResume, 150.0);
    pass(2100, platform::VK_OEM_PLUS);   // back to normal speed
    show.stopMusic();
}

}  // namespace
