/*
 * Draws the timeline strip into the GL window and reads pixels back to check key ticks along the
 * top, event bars coloured by eventColour, row packing of overlapping bars and the playhead line.
 * It also checks that timeAt inverts xOf for every column, the fixed colour of each event kind,
 * and contains()' hit test. readPixel works in GL window coordinates, with the origin at the
 * bottom left, where the strip lies. StripTest clears one static EventList before each test, so
 * events never leak between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "overlay/TimelineStrip.h"
#include "support/TestSupport.h"
#include "timeline/ZYL_Events.h"

using overlay::Rgb;
using overlay::TimelineStrip;
using testing_support::readPixel;

namespace {

constexpr int kW = 800, kH = 600;
// The music length used for drawing; with kW = 800, xOf(25) = 200 and xOf(99.9) = 799, still
// inside the window.
constexpr float kLength = 100;

// The middle of bar row r, in GL's window coordinates.
int rowY(int r) { return TimelineStrip::kHeight - TimelineStrip::kRowTop - r * TimelineStrip::kRowPitch - 4; }
int xOf(float t) { return int(std::floor(t / kLength * kW)); }

// Exact equality: the bars, ticks and playhead are flat fills, with no blending to allow for.
bool is(int x, int y, Rgb c) {
    const auto p = readPixel(x, y);
    return p[0] == c.r && p[1] == c.g && p[2] == c.b;
}

class StripTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        testing_support::clearTo(0.25f, 0.25f, 0.25f);
        events.clear();
    }
    void add(uint8_t is3D, uint8_t code, float start, float end) {
        const float none[EVENT_PARAMS] = {};
        ASSERT_TRUE(events.add(is3D, code, start, end, "x", none));
    }
    static EventList events;  // large: one for the program
};
EventList StripTest::events;

TEST_F(StripTest, EachKeyIsATickAlongTheTop) {
    // The duplicate 75 draws the same tick twice; the count 4 covers every entry.
    const float keys[] = {25, 75, 75, 99.9f};
    TimelineStrip().draw(events, kLength, 50, kW, kH, keys, 4);
    // The strip starts at y = 0, so its top row is kHeight - 1.
    const int top = TimelineStrip::kHeight - 1;
    for (float t : {25.0f, 75.0f, 99.9f}) EXPECT_TRUE(is(xOf(t), top, TimelineStrip::kKeyMark)) << t;
    // A tick is one column wide and kKeyMarkHeight rows tall, as the two misses show.
    EXPECT_FALSE(is(xOf(25) + 1, top, TimelineStrip::kKeyMark));
    EXPECT_FALSE(is(xOf(25), top - TimelineStrip::kKeyMarkHeight, TimelineStrip::kKeyMark));
}

TEST_F(StripTest, EachEventIsABarOfItsClassColourAtItsTimesUnderThePlayhead) {
    add(0, FX_FLASH, 10, 20);
    add(0, FX_LAYER, 30, 31);
    add(1, FX3D_HITCAM, 60, 60);  // no length: still a bar to see
    add(0, 77, 80, 90);           // a code of no kind: grey
    TimelineStrip().draw(events, kLength, 50, kW, kH);

    const Rgb flash = overlay::eventColour(0, FX_FLASH), layer = overlay::eventColour(0, FX_LAYER);
    const Rgb hitcam = overlay::eventColour(1, FX3D_HITCAM);
    EXPECT_TRUE(is(xOf(10), rowY(0), flash));
    EXPECT_TRUE(is(xOf(20) - 1, rowY(0), flash));
    EXPECT_FALSE(is(xOf(10) - 1, rowY(0), flash));
    EXPECT_FALSE(is(xOf(20), rowY(0), flash));
    // 30..31 spans columns 240 to 247, so 244 lies inside it.
    EXPECT_TRUE(is(xOf(30) + 4, rowY(0), layer));
    EXPECT_TRUE(is(xOf(60), rowY(0), hitcam));
    // The zero-length bar at 60 is still at least two columns wide (480 and 481).
    EXPECT_TRUE(is(xOf(60) + 1, rowY(0), hitcam));
    // The unknown code 77 gives the same grey as another unknown code, 200 on the 3D side.
    EXPECT_TRUE(is(xOf(85), rowY(0), overlay::eventColour(1, 200)));
    EXPECT_TRUE(is(xOf(50), rowY(0), TimelineStrip::kPlayhead));
    // The playhead, at 50 or column 400, is drawn over the bars and down to the strip's bottom
    // rows.
    EXPECT_TRUE(is(xOf(50), 1, TimelineStrip::kPlayhead));

    // The kinds' colours are told apart.
    const Rgb kinds[] = {flash, layer, hitcam, overlay::eventColour(0, FX_SKIN),
                         overlay::eventColour(0, FX_GLOW), overlay::eventColour(1, FX3D_PLAIN)};
    for (const Rgb& a : kinds) {
        for (const Rgb& b : kinds) {
            // Compares by address so that each colour is not checked against itself.
            if (&a != &b) {
                EXPECT_FALSE(a.r == b.r && a.g == b.g && a.b == b.b);
            }
        }
    }

    // Above the strip the picture is untouched.
    const auto above = readPixel(xOf(15), TimelineStrip::kHeight);
    EXPECT_EQ(above[0], 64);
}

// FLASH (10..30) takes row 0, SKIN (20..40) overlaps it and takes row 1, and GLOW (25..26)
// overlaps both and takes row 2.
TEST_F(StripTest, OverlappingBarsTakeTheNextRow) {
    add(0, FX_FLASH, 10, 30);
    add(0, FX_SKIN, 20, 40);
    add(0, FX_GLOW, 25, 26);
    add(0, FX_RADIAL, 35, 50);  // the first row is free again
    // A playhead at 0 sits in column 0, away from every column checked.
    TimelineStrip().draw(events, kLength, 0, kW, kH);
    EXPECT_TRUE(is(xOf(22), rowY(0), overlay::eventColour(0, FX_FLASH)));
    EXPECT_TRUE(is(xOf(22), rowY(1), overlay::eventColour(0, FX_SKIN)));
    EXPECT_TRUE(is(xOf(25), rowY(2), overlay::eventColour(0, FX_GLOW)));
    EXPECT_TRUE(is(xOf(45), rowY(0), overlay::eventColour(0, FX_RADIAL)));
}

TEST_F(StripTest, TimeAtInvertsTheDrawnPosition) {
    for (int x = 0; x < kW; ++x)
        ASSERT_EQ(xOf(TimelineStrip::timeAt(x, kW, kLength)), x) << "x = " << x;
    EXPECT_EQ(TimelineStrip::timeAt(-5, kW, kLength), 0);
    EXPECT_EQ(TimelineStrip::timeAt(kW + 10, kW, kLength), kLength);
    EXPECT_EQ(TimelineStrip::timeAt(10, kW, 0), 0);

    // A bar at the time of a click is drawn under the click.
    add(0, FX_SKIN, TimelineStrip::timeAt(333, kW, kLength), TimelineStrip::timeAt(333, kW, kLength));
    // A playhead past the end is clamped to the last column, kW - 1.
    TimelineStrip().draw(events, kLength, kLength + 5, kW, kH);  // past the end
    EXPECT_TRUE(is(333, rowY(0), overlay::eventColour(0, FX_SKIN)));
    EXPECT_TRUE(is(kW - 1, 1, TimelineStrip::kPlayhead));
    // The click's bar starts at column 333 exactly, not one column early.
    EXPECT_FALSE(is(332, rowY(0), overlay::eventColour(0, FX_SKIN)));
}

// The colours come from the event classes' rows (engine/script/EventClasses.cpp) and are the
// ones the strip has always drawn; a code of no kind is grey.
TEST(StripColours, EachKindKeepsItsColour) {
    const struct {
        uint8_t is3D, code;
        Rgb colour;
    } kinds[] = {
        {0, FX_FLASH, {240, 220, 60}},   {0, FX_SKIN, {240, 140, 40}},    {0, FX_LAYER, {70, 130, 240}},
        {0, FX_GLOW, {220, 80, 220}},    {0, FX_RADIAL, {60, 210, 210}},  {0, FX_R2TXT, {120, 200, 80}},
        {1, FX3D_PLAIN, {190, 190, 190}}, {1, FX3D_HITCAM, {230, 70, 70}}, {1, FX3D_FPS, {150, 100, 230}},
        {0, FX_SHADER, {250, 110, 160}}, {0, 7, {110, 110, 110}},         {1, 2, {110, 110, 110}},
        {2, FX3D_FPS, {150, 100, 230}},
    };
    for (const auto& k : kinds) {
        const Rgb c = overlay::eventColour(k.is3D, k.code);
        EXPECT_TRUE(c.r == k.colour.r && c.g == k.colour.g && c.b == k.colour.b)
            << int(k.is3D) << "/" << int(k.code) << ": " << int(c.r) << " " << int(c.g) << " " << int(c.b);
    }
}

TEST(StripArea, ContainsTheBottomBandOnly) {
    struct Case { int x, y; bool inside; };
    // contains() measures y from the window's top: kH - 1 is the bottom row, kH - kHeight the
    // strip's top row, and any x outside [0, kW) misses.
    const Case cases[] = {{0, kH - 1, true},  {kW - 1, kH - TimelineStrip::kHeight, true},
                          {10, kH - TimelineStrip::kHeight - 1, false}, {10, kH, false},
                          {-1, kH - 5, false}, {kW, kH - 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(TimelineStrip::contains(c.x, c.y, kW, kH), c.inside) << c.x << "," << c.y;
}

}  // namespace
