// The author mode of the real program: the title says so, the transport keys move the music
// time, a saved change shows at once at the same time, and a broken save leaves the show going.
// The script is 2D only: a green skin from 1.5 s on, over black.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>

#include "ShowRunner.h"

namespace {

std::string authorScript(const char* colour) {
    return std::string("<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO name=\"Lumo\" starttime=\"0\" mp3=\"1\" "
                       "music=\"music/lumo.ogg\" loadactions=\"1\" interactive=\"1\">\n"
                       "<FX type=\"2d\" class=\"skin\" name=\"mark\" start=\"1.5\" end=\"900\" fadein=\"1\" fadeout=\"1\" "
                       "maxalpha=\"1\"/>\n</engineDEMO>\n<engine2D>\n"
                       "<object name=\"mark\" class=\"skin\" z=\"20\" blendfunc=\"3\"><color ") +
           colour + "/></object>\n</engine2D>\n</demoproject>\n";
}

TEST(AuthorMode, SeekPauseLiveReloadAndABrokenSave) {
    ShowRunner show;
    testing_support::writeFile(show.file("demotest.xml"), authorScript("r=\"0\" g=\"1\" b=\"0\""));
    show.start({"--author", "--windowed", "--lang", "en"});
    const unsigned long window = show.findWindow("Lumo - author mode", 60);
    ASSERT_NE(window, 0u) << show.errors();
    // Right of the middle: clear of the heads-up display and the timeline strip.
    auto colour = [&] { return show.meanColour(window, 560, 250, 150, 100); };

    show.tap(window, XK_space);  // paused near the start, before the mark
    ASSERT_TRUE(waitFor([&] { return colour()[1] < 30; }, 30)) << show.errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_LT(colour()[1], 30) << "the music time ran on while paused";

    show.tap(window, XK_Right);
    show.tap(window, XK_Right);  // two seconds on: past the mark's start
    const bool reached = waitFor([&] { return colour()[1] > 200; }, 30);
    show.save(window, "author_seek");
    ASSERT_TRUE(reached) << "seeking did not reach 1.5 s\n" << show.errors();

    // A save that changes the mark's colour shows within a second, at the same (paused) time.
    testing_support::writeFile(show.file("demotest.xml"), authorScript("r=\"0\" g=\"0\" b=\"1\""));
    ASSERT_TRUE(waitFor([&] { return colour()[2] > 200 && colour()[1] < 30; }, 10)) << show.errors();
    show.save(window, "author_reload");

    // A save that no longer parses: the error is told with its line, and the picture stays.
    testing_support::writeFile(show.file("demotest.xml"), "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO>\n");
    ASSERT_TRUE(waitFor([&] { return show.errors().find("demotest.xml:") != std::string::npos &&
                                     show.errors().find("error") != std::string::npos; }, 10))
        << show.errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_GT(colour()[2], 200);
    EXPECT_TRUE(show.running());

    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

}  // namespace
