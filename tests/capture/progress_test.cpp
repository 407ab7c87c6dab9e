// The progress line: its text, its pace, and its newline at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "capture/ProgressLine.h"

// fps is done/seconds, and time left is the remaining frames at that pace, shown as dashes when no
// time has passed. For example, 150 frames in 5 s is 30 fps, so 450 remaining take 15 s; 10 frames
// in 1 s with 36000 remaining gives 60:00.
TEST(ProgressLine, Text) {
    struct Case {
        int64_t done, total;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, 600, 0.0, "frame 0/600   0%  -- fps  --:-- left"},
        {150, 600, 5.0, "frame 150/600  25%  30.0 fps  0:15 left"},
        {600, 600, 10.0, "frame 600/600 100%  60.0 fps  0:00 left"},
        {10, 36010, 1.0, "frame 10/36010   0%  10.0 fps  60:00 left"},
    };
    for (const Case& c : cases) {
        char text[160];
        capture::ProgressLine::format(text, sizeof text, c.done, c.total, c.seconds);
        EXPECT_STREQ(text, c.text);
    }
}

// Three carriage returns are expected, from the updates at 0.0 and 1.0 and from finishAt; the
// updates at 0.1 and 0.2 come too soon after the first, and the one after finishAt writes nothing.
// Only the finish writes the single newline.
TEST(ProgressLine, UpdatesInPlaceAFewTimesASecondAndEndsTheLine) {
    char* buffer = nullptr;
    size_t size = 0;
    // The memory stream collects everything written; buffer and size are read only after fclose.
    std::FILE* out = open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    {
        // The inner scope ends the line's life before the stream is closed and its text is
        // examined.
        capture::ProgressLine line(100, out);
        line.updateAt(1, 0.0);
        line.updateAt(2, 0.1);  // too soon: not shown
        line.updateAt(3, 0.2);  // too soon
        line.updateAt(30, 1.0);
        line.finishAt(100, 2.0);
        line.updateAt(100, 3.0);  // after the end: nothing
    }
    std::fclose(out);
    const std::string text(buffer, size);
    std::free(buffer);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3) << text;
    EXPECT_EQ(text.find("frame 2/"), std::string::npos);
    EXPECT_NE(text.find("frame 30/100"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}
