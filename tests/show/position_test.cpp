// The real program, restarted, reloaded or started late, shows what a run from the start shows
// at the same music time. The script is 2D only so the picture is steady: a red skin at z 0 is
// drawn only in the layered mode, which an event at 1 s switches on; a green skin from 1.5 s on
// marks that the music is past that event.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>

#include "ShowRunner.h"

namespace {

std::string positionScript(const char* startTime) {
    return std::string("<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO name=\"Lumo\" starttime=\"") + startTime +
           "\" mp3=\"1\" music=\"music/lumo.ogg\" loadactions=\"1\" interactive=\"1\">\n"
           "<FX type=\"2d\" class=\"skin\" name=\"red\" start=\"0.0\" end=\"900\" fadein=\"1\" fadeout=\"1\" maxalpha=\"0.5\"/>\n"
           "<FX type=\"2d\" class=\"layer\" name=\"trail\" start=\"1.0\" end=\"1.1\"/>\n"
           "<FX type=\"2d\" class=\"skin\" name=\"green\" start=\"1.5\" end=\"900\" fadein=\"1\" fadeout=\"1\" maxalpha=\"0.5\"/>\n"
           "</engineDEMO>\n<engine2D>\n"
           "<object name=\"red\" class=\"skin\" z=\"0\" blendfunc=\"3\"><color r=\"1\" g=\"0\" b=\"0\"/></object>\n"
           "<object name=\"green\" class=\"skin\" z=\"20\" blendfunc=\"0\"><color r=\"0\" g=\"1\" b=\"0\"/></object>\n"
           "<object name=\"trail\" class=\"layer\"><layer z=\"0\" xres=\"64\" yres=\"64\" blur=\"0.9\" strenght=\"1\"/></object>\n"
           "</engine2D>\n</demoproject>\n";
}

class PositionedShow : public ::testing::Test {
protected:
    void start(const char* startTime) {
        testing_support::writeFile(show.file("demotest.xml"), positionScript(startTime));
        show.startInProcess();
        window = show.findWindow("Lumo", 60);
        ASSERT_NE(window, 0u) << show.errors();
    }
    // Top middle of the picture, clear of the greetings in the lower-left corner.
    std::array<double, 3> colour() { return show.meanColour(window, 300, 100, 200, 100); }
    bool green() { return colour()[1] > 60; }
    // Past 1.5 s of music: the frame a run from the start shows there.
    std::array<double, 3> settledFrame(const char* name) {
        EXPECT_TRUE(waitFor([this] { return green(); }, 60)) << show.errors();
        const auto c = colour();
        show.save(window, name);
        return c;
    }
    void expectLayeredFrame(const std::array<double, 3>& c, const std::array<double, 3>& reference) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], reference[i], 12) << "channel " << i;
        EXPECT_GT(c[0], 60) << "the layered mode is off: the timeline's switch was not rebuilt";
    }
    void end() {
        show.tap(window, XK_Escape);
        EXPECT_EQ(show.wait(30), 0) << show.errors();
    }

    ShowRunner show;
    unsigned long window = 0;
};

TEST_F(PositionedShow, HomeAfterTheSwitchShowsTheFrameOfAFreshStart) {
    start("0");
    const auto fresh = settledFrame("position_fresh");
    expectLayeredFrame(fresh, fresh);
    show.tap(window, XK_Home);
    ASSERT_TRUE(waitFor([this] { return !green(); }, 30)) << "Home did not restart the show";
    expectLayeredFrame(settledFrame("position_home"), fresh);
    end();
}

TEST_F(PositionedShow, ReloadAfterTheSwitchShowsTheFrameOfAFreshStart) {
    start("0");
    const auto fresh = settledFrame("position_fresh_f9");
    show.tap(window, XK_F9);
    ASSERT_TRUE(waitFor([this] { return !green(); }, 30)) << "F9 did not restart the show";
    expectLayeredFrame(settledFrame("position_f9"), fresh);
    end();
}

TEST_F(PositionedShow, AStartTimeAfterTheSwitchShowsTheSameFrame) {
    start("3");
    const auto late = settledFrame("position_start3");
    EXPECT_GT(late[0], 60) << "a start time after the switch skipped it";
    EXPECT_GT(late[1], 60);
    end();
}

}  // namespace
