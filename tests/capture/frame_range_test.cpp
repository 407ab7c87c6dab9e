// A capture's frames are whole frames of its rate, worked out the same way for every time.
#include <gtest/gtest.h>

#include <cmath>

#include "capture/FrameRange.h"

namespace {

using capture::frameRange;

struct RangeCase {
    float from, to;   // as the command line reads them
    int fps;
    int64_t first, count;
};

TEST(FrameRange, HoldsTheFramesFromTheFirstTimeUpToTheSecond) {
    const RangeCase cases[] = {
        {3.0f, 3.05f, 20, 60, 1},   {10.0f, 10.05f, 20, 200, 1},   // the same length, the same count
        {36.0f, 36.05f, 10, 360, 1}, {33.0f, 36.05f, 10, 330, 31},  // up to and with the frame at 36
        {3.01f, 3.05f, 20, 61, 0},   // no frame's time lies in between
        {0.0f, 45.0f, 60, 0, 2700},  {2999.9f, 3000.0f, 60, 179994, 6},
        {5.0f, 5.0f, 30, 150, 0},    {5.0f, 4.0f, 30, 150, 0},
        {NAN, 1.0f, 10, 0, 10},      {0.0f, INFINITY, 10, 0, 0},
    };
    for (const RangeCase& c : cases) {
        const capture::FrameRange r = frameRange(c.from, c.to, c.fps);
        EXPECT_EQ(r.first, c.first) << c.from << " to " << c.to << " at " << c.fps;
        EXPECT_EQ(r.count(), c.count) << c.from << " to " << c.to << " at " << c.fps;
    }
    EXPECT_EQ(frameRange(1, 2, 0).count(), 0);
    EXPECT_DOUBLE_EQ(capture::frameSeconds(61, 20), 3.05);
}

// Slices that meet give the frames of the whole, none twice and none left out, wherever the
// cuts fall and however a float rounds them.
TEST(FrameRange, SlicesThatMeetMakeTheWhole) {
    for (int fps : {10, 24, 25, 30, 60, 144}) {
        const capture::FrameRange whole = frameRange(0.0, double(117.3f), fps);
        int64_t next = whole.first, frames = 0;
        for (float cut = 0.0f; cut < 117.3f; cut += 0.37f) {
            const float to = std::fmin(cut + 0.37f, 117.3f);
            const capture::FrameRange slice = frameRange(cut, to, fps);
            ASSERT_EQ(slice.first, next) << "at " << cut << ", " << fps << " a second";
            next = slice.end > slice.first ? slice.end : slice.first;
            frames += slice.count();
        }
        EXPECT_EQ(frames, whole.count()) << fps;
    }
}

}  // namespace
