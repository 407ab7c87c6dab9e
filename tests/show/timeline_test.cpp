// The shipped show, played as a viewer sees it: its timeline, its keys, its minute of running.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "ShowRunner.h"

namespace {

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Starts the shipped show at another music time (its script's start time changed).
void startAt(ShowRunner& show, const char* seconds) {
    std::string script = testing_support::readFile(show.file("demotest.xml"));
    const std::string from = "starttime=\"0\"";
    const size_t at = script.find(from);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, from.size(), std::string("starttime=\"") + seconds + "\"");
    testing_support::writeFile(show.file("demotest.xml"), script);
    show.startInProcess();
}

TEST(ShippedShow, RunsForAMinuteAndKeepsMoving) {
    ShowRunner show;
    show.start();
    const unsigned long window = show.findWindow("Lumo", 60);
    ASSERT_NE(window, 0u) << show.errors();
    double previous = -1;
    int changes = 0;
    for (int i = 0; i < 12; ++i) {
        sleepFor(5);
        ASSERT_TRUE(show.running()) << "stopped after " << i * 5 << " s\n" << show.errors();
        const double b = show.brightness(window);
        if (previous >= 0 && std::fabs(b - previous) > 0.5) ++changes;
        previous = b;
        show.save(window, "minute_" + std::to_string((i + 1) * 5) + "s");
    }
    EXPECT_GE(changes, 8) << "the picture hardly changed";
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

TEST(ShippedShow, TheFountainPlaysAtHalfAMinute) {
    ShowRunner show;
    startAt(show, "30.9");
    const unsigned long window = show.findWindow("Lumo", 60);
    ASSERT_NE(window, 0u) << show.errors();
    // Orange sparks rise above the pedestal in the middle of the picture, not at its sides.
    EXPECT_TRUE(waitFor([&] { return show.warmShare(window, 325, 0, 150, 300) > 0.03; })) << show.errors();
    show.save(window, "at_30_9");
    EXPECT_LT(show.warmShare(window, 0, 0, 150, 300), 0.01);
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

TEST(ShippedShow, TheBreakShowsTheGreetingsCardOnBlack) {
    ShowRunner show;
    startAt(show, "61.5");
    const unsigned long window = show.findWindow("Lumo", 60);
    ASSERT_NE(window, 0u) << show.errors();
    // Amber letters across the middle of a dim card, and no 3D scene around them.
    EXPECT_TRUE(waitFor([&] { return show.warmShare(window, 60, 200, 680, 140) > 0.04; })) << show.errors();
    show.save(window, "at_61_5");
    // Below the greetings' ten rows (which follow the music's time: at 1:01 a page of them).
    EXPECT_LT(show.warmShare(window, 0, 500, 800, 100), 0.005);
    EXPECT_LT(show.brightness(window, 0, 0, 120, 80), 60);
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

TEST(ShippedShow, LoopsBackToTheIntroAfterTheMusicEnds) {
    ShowRunner show;
    startAt(show, "117.5");  // the outro's last seconds
    const unsigned long window = show.findWindow("Lumo", 60);
    ASSERT_NE(window, 0u) << show.errors();
    // Into the final black, then past the end of the music and out of the intro's black.
    EXPECT_TRUE(waitFor([&] { return show.brightness(window, 0, 0, 800, 400) < 12; })) << show.errors();
    show.save(window, "loop_black");
    const auto greenKnoll = [&] {
        const auto ground = show.meanColour(window, 0, 480, 800, 120);
        return ground[1] > ground[2] + 10;
    };
    EXPECT_TRUE(waitFor(greenKnoll)) << "no green knoll: the intro did not come back\n" << show.errors();
    show.save(window, "loop_intro");
    ASSERT_TRUE(show.running()) << show.errors();
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

TEST(ShippedShow, AKeyChangesWhatIsDrawn) {
    ShowRunner show;
    startAt(show, "5");  // the cherry tree on its green knoll
    const unsigned long window = show.findWindow("Lumo", 60);
    ASSERT_NE(window, 0u) << show.errors();
    auto ground = [&] { return show.meanColour(window, 0, 480, 800, 120); };
    // Green grass; the reading that showed it is the one to compare with after the key.
    std::array<double, 3> groundBefore{};
    ASSERT_TRUE(waitFor([&] {
        groundBefore = ground();
        return groundBefore[1] > groundBefore[2] + 10;
    })) << show.errors();
    show.save(window, "key_before");
    show.tap(window, XK_4);  // key 4: the fountain scene: a dark floor with a blue grid, and sparks
    EXPECT_TRUE(waitFor([&] {
        return ground()[1] < groundBefore[1] - 20 && show.warmShare(window, 325, 0, 150, 300) > 0.03;
    })) << show.errors();
    show.save(window, "key_after");
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

}  // namespace
