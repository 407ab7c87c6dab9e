#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlSnapshot.h"
#include "engine/FrameTime.h"
#include "overlay/Hud.h"
#include "overlay/ProblemPanel.h"
#include "overlay/TimelineStrip.h"
#include "support/TestSupport.h"
#include "text/FontSystem.h"
#include "timeline/ZYL_Events.h"

using overlay::Hud;
using overlay::HudInfo;
using testing_support::readPixel;
using testing_support::ScratchDir;

namespace {

constexpr int kW = 800, kH = 600, kGrey = 64;

// Pixels of a rectangle (origin bottom-left) that are not the grey background.
int changedPixels(int x, int y, int w, int h) {
    std::vector<unsigned char> p(std::size_t(w) * std::size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    int changed = 0;
    for (std::size_t i = 0; i < p.size(); i += 4)
        if (p[i] != kGrey || p[i + 1] != kGrey || p[i + 2] != kGrey) ++changed;
    return changed;
}

// The middle of line i's first glyph, in GL's window coordinates.
int lineY(int i) { return kH - Hud::kMargin - i * Hud::kLinePitch - 8; }
constexpr int kGlyphX = Hud::kMargin + 6;

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        // Every glyph a solid white cell: the mask blackens it, the colour adds white.
        testing_support::writeSolidJpeg(dir.file("font.jpg"), 256, 128, 255, 255, 255);
        testing_support::writeSolidJpeg(dir.file("mask.jpg"), 256, 128, 0, 0, 0);
        font = std::make_unique<FontSystem>(dir.file("font.jpg").c_str(), dir.file("mask.jpg").c_str());
        ASSERT_TRUE(font->ready());
        font->setExtent(640, 480);  // the show's layout, which the display must put back
        testing_support::clearTo(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f);
        glDisable(GL_DEPTH_TEST);

        info.musicTime = 41.25f;
        info.order = 3;
        info.row = 12;
        info.fps = 59.9f;
        info.frameMs = 16.7f;
        overlay::copyText(info.scene, "tunnel");
        overlay::copyText(info.camera, "cam1");
        overlay::copyText(info.mode, "layered");
        overlay::copyText(info.events[0], "flash F1");
        overlay::copyText(info.events[1], "skin S2");
        info.eventCount = 2;
    }

    ScratchDir dir;
    std::unique_ptr<FontSystem> font;
    HudInfo info;
};

TEST_F(HudTest, DrawsItsLinesInTheTopLeftCornerAndNothingElsewhere) {
    Hud hud(*font);
    hud.draw(info, kW, kH);

    for (int line = 0; line < 6; ++line) {
        const auto p = readPixel(kGlyphX, lineY(line));
        EXPECT_GT(p[0], 230) << "line " << line;
        EXPECT_GT(p[2], 230) << "line " << line;
    }
    // Below the last line and right of the longest one, the picture is as it was.
    EXPECT_EQ(changedPixels(0, 0, kW, lineY(6) - 10), 0);
    EXPECT_EQ(changedPixels(kW / 2, 0, kW / 2, kH), 0);
    EXPECT_GT(changedPixels(0, lineY(6), kW / 2, kH - lineY(6)), 1000);
    EXPECT_EQ(font->extentWidth(), 640);
    EXPECT_EQ(font->extentHeight(), 480);
}

// With tracks, a line of the row and one of each track's value follow the events.
TEST_F(HudTest, TracksAddTheRowAndTheirValuesBelowTheEvents) {
    Hud hud(*font);
    info.trackRow = 12.5;
    info.trackCount = 2;
    overlay::copyText(info.trackNames[0], "cam:orbit.fov");
    overlay::copyText(info.trackNames[1], "2d:white.alpha");
    hud.draw(info, kW, kH);
    for (int line = 6; line < 9; ++line) EXPECT_GT(readPixel(kGlyphX, lineY(line))[0], 230) << "line " << line;
    EXPECT_EQ(changedPixels(0, 0, kW, lineY(9) - 10), 0);
}

// Bright (glyph) pixels of a rectangle, origin bottom-left: the panel behind them is dark.
int brightPixels(int x, int y, int w, int h) {
    std::vector<unsigned char> p(std::size_t(w) * std::size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    int bright = 0;
    for (std::size_t i = 0; i < p.size(); i += 4) bright += p[i] > 200 && p[i + 1] > 200 && p[i + 2] > 200;
    return bright;
}

// A module's order:row follows the music time on the first line; a stream's line stops there.
TEST_F(HudTest, AModuleAddsOrderAndRowToTheTimeLine) {
    Hud hud(*font);
    // "  41.250 s" is ten characters; the order:row text lies beyond them.
    const int pastTime = Hud::kMargin + 11 * 14;
    const int width = 10 * 14;
    for (int order : {3, -1}) {
        testing_support::clearTo(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f);
        info.order = order;
        info.row = order < 0 ? -1 : 12;
        hud.draw(info, kW, kH);
        const int lit = brightPixels(pastTime, lineY(0) - 8, width, 16);
        if (order >= 0)
            EXPECT_GT(lit, 200) << "order " << order;
        else
            EXPECT_EQ(lit, 0);
    }
}

// The order:row drawn is the one of the FrameTime handed in: a longer position draws more glyphs
// (every glyph of this font is the same white cell), a stream's none.
TEST_F(HudTest, TheOrderAndRowDrawnFollowTheFrameTime) {
    Hud hud(*font);
    const int pastTime = Hud::kMargin + 11 * 14;
    const auto litFor = [&](const FrameTime& at) {
        testing_support::clearTo(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f);
        overlay::showTime(info, at);
        hud.draw(info, kW, kH);
        return brightPixels(pastTime, lineY(0) - 8, kW / 2 - pastTime, 16);
    };
    const int short_ = litFor({20.0, 3.0f, 3, 3 * 64 + 5, 5});           // "order 3:05"
    const int longer = litFor({90.0, 12.0f, 12, 12 * 64 + 5, 5});        // "order 12:05"
    const int longest = litFor({90.0, 12.0f, 12, 12 * 256 + 100, 100});  // "order 12:100"
    EXPECT_GT(short_, 0);
    EXPECT_GT(longer, short_);
    EXPECT_GT(longest, longer);
    EXPECT_EQ(litFor({41.25, 41.25f}), 0);   // a stream: no order:row
}

TEST_F(HudTest, TheErrorLineIsRedAndALongOneWrapsWithinTheWindow) {
    Hud hud(*font);
    const std::string error = "show/demotest.xml:42: error: " + std::string(300, 'x');
    overlay::copyText(info.error, error.c_str());
    hud.draw(info, kW, kH);

    const int firstError = 4 + info.eventCount;
    for (int line = firstError; line < firstError + Hud::kErrorRows; ++line) {
        const auto p = readPixel(kGlyphX, lineY(line));
        EXPECT_GT(p[0], 200) << "line " << line;
        EXPECT_LT(p[1], 90) << "line " << line;
        EXPECT_LT(p[2], 90) << "line " << line;
    }
    const auto plain = readPixel(kGlyphX, lineY(0));
    EXPECT_GT(plain[1], 230);
    EXPECT_EQ(changedPixels(0, 0, kW, lineY(firstError + Hud::kErrorRows) - 10), 0);
    EXPECT_EQ(changedPixels(kW - 4, 0, 4, kH), 0);  // wrapped, not run off the edge
}

TEST_F(HudTest, BadValuesDrawWithinTheirArraysAndTheWindow) {
    Hud hud(*font);
    hud.draw(info, 30, 40);
    hud.draw(info, 1, 1);
    hud.draw(info, 0, 0);
    EXPECT_EQ(changedPixels(40, 0, kW - 40, kH), 0);

    // Unterminated arrays are read to their size only, a count out of range is kept in range.
    auto heapInfo = std::make_unique<HudInfo>();
    for (auto* text : {heapInfo->scene, heapInfo->camera, heapInfo->mode})
        std::memset(text, 'x', overlay::kHudNameChars);
    std::memset(heapInfo->events, 'x', sizeof heapInfo->events);
    std::memset(heapInfo->error, 'x', sizeof heapInfo->error);
    for (int count : {99, -3}) {
        heapInfo->eventCount = count;
        hud.draw(*heapInfo, kW, kH);
    }
    hud.drawError(heapInfo->error, kW, kH);
}

// Each overlay drawing, over a state unlike its own, puts every value back.
struct Drawing {
    const char* name;
    std::function<void(FontSystem&)> draw;
};

TEST_F(HudTest, EveryDrawingLeavesTheGlStateAsItFoundIt) {
    static EventList events;
    events.clear();
    const float none[EVENT_PARAMS] = {};
    events.add(0, FX_FLASH, 1, 2, "F1", none);
    HudInfo withError = info;
    overlay::copyText(withError.error, "a.xml:1: error: bad");
    const Drawing drawings[] = {
        {"hud", [&](FontSystem& f) { Hud(f).draw(withError, kW, kH); }},
        {"error", [](FontSystem& f) { Hud(f).drawError("a.xml:1: error: bad", kW, kH); }},
        {"strip", [](FontSystem&) { overlay::TimelineStrip().draw(events, 10, 1.5f, kW, kH); }},
        {"problems",
         [](FontSystem& f) {
             overlay::ProblemPanel panel(f);
             panel.add(3, true, "bad");
             panel.add(4, false, "odd");
             panel.draw(kW, kH, 40);
         }},
    };
    for (const Drawing& d : drawings) {
        const GLuint texture = overlay_test::setUnusualState();
        const auto before = overlay_test::GlSnapshot::take();
        d.draw(*font);
        const auto after = overlay_test::GlSnapshot::take();
        EXPECT_EQ(before, after) << d.name;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << d.name;
        overlay_test::resetState(texture);
    }
}

}  // namespace
