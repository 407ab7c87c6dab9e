// The shipped show, played as a viewer sees it: its timeline, its keys, its minute of running.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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
    sleepFor(2.5);
    show.save(window, "at_30_9");
    // Orange sparks rise above the pedestal in the middle of the picture, not at its sides.
    EXPECT_GT(show.warmShare(window, 325, 0, 150, 300), 0.03);
    EXPECT_LT(show.warmShare(window, 0, 0, 150, 300), 0.01);
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

TEST(ShippedShow, TheBreakShowsTheGreetingsCardOnBlack) {
    ShowRunner show;
    startAt(show, "61.5");
    const unsigned long window = show.findWindow("Lumo", 60);
    ASSERT_NE(window, 0u) << show.errors();
    sleepFor(3.0);
    show.save(window, "at_61_5");
    // Amber letters across the middle of a dim card, and no 3D scene around them.
    EXPECT_GT(show.warmShare(window, 60, 200, 680, 140), 0.04);
    EXPECT_LT(show.warmShare(window, 0, 420, 800, 180), 0.005);
    EXPECT_LT(show.brightness(window, 0, 0, 120, 80), 60);
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

TEST(ShippedShow, LoopsBackToTheIntroAfterTheMusicEnds) {
    ShowRunner show;
    startAt(show, "117.5");  // the outro's last seconds
    const unsigned long window = show.findWindow("Lumo", 60);
    ASSERT_NE(window, 0u) << show.errors();
    sleepFor(4.5);  // into the final black
    show.save(window, "loop_black");
    EXPECT_LT(show.brightness(window, 0, 0, 800, 400), 12);
    sleepFor(8.0);  // past the end of the music and out of the intro's black
    show.save(window, "loop_intro");
    ASSERT_TRUE(show.running()) << show.errors();
    const auto ground = show.meanColour(window, 0, 480, 800, 120);
    EXPECT_GT(ground[1], ground[2] + 10) << "no green knoll: the intro did not come back";
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

TEST(ShippedShow, AKeyChangesWhatIsDrawn) {
    ShowRunner show;
    startAt(show, "5");  // the cherry tree on its green knoll
    const unsigned long window = show.findWindow("Lumo", 60);
    ASSERT_NE(window, 0u) << show.errors();
    sleepFor(2.0);
    show.save(window, "key_before");
    const auto groundBefore = show.meanColour(window, 0, 480, 800, 120);
    EXPECT_GT(groundBefore[1], groundBefore[2] + 10);  // green grass
    show.tap(window, XK_4);  // key 4: the fountain scene
    sleepFor(1.5);
    show.save(window, "key_after");
    const auto groundAfter = show.meanColour(window, 0, 480, 800, 120);
    EXPECT_LT(groundAfter[1], groundBefore[1] - 20);  // a dark floor with a blue grid instead
    EXPECT_GT(show.warmShare(window, 325, 0, 150, 300), 0.03);
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

}  // namespace
