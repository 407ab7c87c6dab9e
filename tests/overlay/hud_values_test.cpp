#include <gtest/gtest.h>

#include <cstring>

#include "engine/FrameTime.h"
#include "overlay/FrameTimer.h"
#include "overlay/HudInfo.h"
#include "tracks/Track.h"

#include <string>

using overlay::FrameTimer;
using overlay::HudInfo;
using overlay::RecentEvents;

TEST(FrameTimer, AveragesTheLast120FramesOnly) {
    FrameTimer timer;
    EXPECT_EQ(timer.fps(), 0);
    timer.frame(1000);
    EXPECT_EQ(timer.count(), 0);  // the first call only starts the clock
    for (int i = 0; i < 200; ++i) timer.add(40);
    double now = 5000;
    timer.frame(now);
    for (int i = 0; i < FrameTimer::kFrames; ++i) timer.frame(now += 10);
    EXPECT_EQ(timer.count(), FrameTimer::kFrames);
    EXPECT_FLOAT_EQ(timer.averageMs(), 10);
    EXPECT_FLOAT_EQ(timer.fps(), 100);
    EXPECT_FLOAT_EQ(timer.lastMs(), 10);
}

TEST(HudText, CopiesCutToFitAndTerminated) {
    char small[6];
    overlay::copyText(small, "abcdefghij");
    EXPECT_STREQ(small, "abcde");
    overlay::copyText(small, nullptr);
    EXPECT_STREQ(small, "");
}

TEST(RecentEvents, KeepsTheLastSecondNewestFirstAndForgetsWhatASeekLeftBehind) {
    RecentEvents recent;
    HudInfo info;
    for (int i = 0; i < 12; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "e%d", i);
        recent.note(name, 10.0f + 0.05f * float(i));  // 10.00 .. 10.55
    }
    recent.note("late", 11.2f);

    recent.fill(info, 11.3f);  // the last second: 10.3 .. 11.3
    ASSERT_EQ(info.eventCount, 6);
    EXPECT_STREQ(info.events[0], "late");
    EXPECT_STREQ(info.events[1], "e11");
    EXPECT_STREQ(info.events[5], "e7");

    recent.fill(info, 10.52f);  // after a seek back: nothing from after 10.52
    ASSERT_GT(info.eventCount, 0);
    EXPECT_STREQ(info.events[0], "e10");
    for (int i = 0; i < info.eventCount; ++i) EXPECT_STRNE(info.events[i], "late");
}

// The time line shows the pass's time: its music time, and a module's order with the row within
// it; a stream's time, or a module's past its end, has no order:row (nothing of the last stays).
TEST(HudTime, FollowsTheFrameTimeGiven) {
    struct Case {
        const char* what;
        FrameTime at;   // show seconds, music time, order, row from the start, row in the order
        int order, row;
    };
    const Case cases[] = {
        {"a module", {12.5, 3.0f, 3, 3 * 64 + 5, 5}, 3, 5},
        {"a stream", {41.25, 41.25f}, -1, -1},
        {"a module's first row", {0.0, 0.0f, 0, 0, 0}, 0, 0},
        {"past a module's end", {300.0, 9.0f, -1, -1, -1}, -1, -1},
    };
    HudInfo info;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        overlay::showTime(info, c.at);
        EXPECT_FLOAT_EQ(info.musicTime, c.at.musicTime);
        EXPECT_EQ(info.order, c.order);
        EXPECT_EQ(info.row, c.row);
    }
}

// The tracks' row and the first tracks' values at it; a show without tracks shows none.
TEST(HudTracks, ShowsTheRowAndTheFirstTracksValuesThere) {
    tracks::TrackSet set;
    for (int i = 0; i < overlay::kHudTracks + 2; ++i) {
        tracks::Track* t = set.add("track" + std::to_string(i));
        t->setKey({0, 0, 1});
        t->setKey({10, float(10 * i), 0});
    }
    FrameTime at;
    at.trackRow = 5;
    HudInfo info;
    overlay::showTracks(info, set, at);
    EXPECT_EQ(info.trackRow, 5);
    ASSERT_EQ(info.trackCount, overlay::kHudTracks);
    EXPECT_EQ(info.tracksMore, 2);
    EXPECT_STREQ(info.trackNames[3], "track3");
    EXPECT_FLOAT_EQ(info.trackValues[3], 15);
    set.clear();
    overlay::showTracks(info, set, at);
    EXPECT_EQ(info.trackRow, -1);
    EXPECT_EQ(info.trackCount, 0);
}
