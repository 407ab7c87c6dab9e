// Author mode's problem panel on a real Mesa context: the checker's errors in red and warnings in
// yellow under a title, above the timeline strip, long ones wrapped, the rest counted; nothing
// when the script has no problem.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "overlay/ProblemPanel.h"
#include "support/TestSupport.h"
#include "text/FontSystem.h"

using overlay::ProblemPanel;
using testing_support::readPixel;

namespace {

constexpr int kW = 800, kH = 600, kGrey = 64, kGap = 40;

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

// The panel's top for `rows` rows, and the middle of row i's first glyph (GL's coordinates).
int panelTop(int rows) { return kGap + rows * ProblemPanel::kLinePitch + 2 * ProblemPanel::kMargin - 2; }
int rowY(int rows, int i) { return panelTop(rows) - ProblemPanel::kMargin - i * ProblemPanel::kLinePitch - 8; }
constexpr int kGlyphX = ProblemPanel::kMargin + 6;

class ProblemPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        // Every glyph a solid white cell: the tint shows as the glyph's colour.
        testing_support::writeSolidJpeg(dir.file("font.jpg"), 256, 128, 255, 255, 255);
        testing_support::writeSolidJpeg(dir.file("mask.jpg"), 256, 128, 0, 0, 0);
        font = std::make_unique<FontSystem>(dir.file("font.jpg").c_str(), dir.file("mask.jpg").c_str());
        ASSERT_TRUE(font->ready());
        font->setExtent(640, 480);
        testing_support::clearTo(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f);
        glDisable(GL_DEPTH_TEST);
    }

    testing_support::ScratchDir dir;
    std::unique_ptr<FontSystem> font;
};

TEST_F(ProblemPanelTest, ErrorsRedWarningsYellowUnderATitleAboveTheStrip) {
    ProblemPanel panel(*font);
    panel.add(12, false, "<FX> starts before line 11");   // each one row at 800 pixels
    panel.add(20, true, "no flash is called 'whit'");
    EXPECT_EQ(panel.errors(), 1);
    EXPECT_EQ(panel.warnings(), 1);
    ASSERT_EQ(panel.rowsFor(kW), 3);
    panel.draw(kW, kH, kGap);

    const auto title = readPixel(kGlyphX, rowY(3, 0));
    EXPECT_GT(title[0], 230);
    EXPECT_GT(title[1], 230);
    EXPECT_GT(title[2], 230);
    const auto warning = readPixel(kGlyphX, rowY(3, 1));
    EXPECT_GT(warning[0], 230);
    EXPECT_GT(warning[1], 180);
    EXPECT_LT(warning[2], 90);
    const auto error = readPixel(kGlyphX, rowY(3, 2));
    EXPECT_GT(error[0], 230);
    EXPECT_LT(error[1], 100);
    EXPECT_LT(error[2], 100);
    // The strip's band below and everything above the panel stay as they were.
    EXPECT_EQ(changedPixels(0, 0, kW, kGap), 0);
    EXPECT_EQ(changedPixels(0, panelTop(3), kW, kH - panelTop(3)), 0);
    EXPECT_EQ(font->extentWidth(), 640);

    // No problem: nothing drawn.
    testing_support::clearTo(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f);
    panel.clear();
    panel.draw(kW, kH, kGap);
    EXPECT_EQ(changedPixels(0, 0, kW, kH), 0);
}

TEST_F(ProblemPanelTest, LongProblemsWrapAndTheRestAreCounted) {
    ProblemPanel panel(*font);
    panel.add(7, true, std::string(80, 'x').c_str());   // with "line 7: error: ", two rows at 800 pixels
    EXPECT_EQ(panel.rowsFor(kW), 3);
    for (int i = 0; i < 30; ++i) panel.add(8 + i, false, "w");
    EXPECT_EQ(panel.rowsFor(kW), ProblemPanel::kRows);
    panel.draw(kW, kH, kGap);
    const int rows = ProblemPanel::kRows;
    for (int row : {1, 2}) {   // the error's two rows
        const auto p = readPixel(kGlyphX, rowY(rows, row));
        EXPECT_GT(p[0], 230) << row;
        EXPECT_LT(p[1], 100) << row;
    }
    const auto last = readPixel(kGlyphX, rowY(rows, rows - 1));   // "... N more", untinted
    EXPECT_GT(last[1], 230);
    EXPECT_GT(last[2], 230);
    EXPECT_EQ(changedPixels(0, panelTop(rows), kW, kH - panelTop(rows)), 0);
    EXPECT_EQ(changedPixels(kW - 4, panelTop(rows), 4, kH - panelTop(rows)), 0);

    // Windows too small to hold a character draw nothing, and nothing past their edges.
    testing_support::clearTo(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f);
    panel.draw(20, kH, 0);
    panel.draw(0, 0, 0);
    EXPECT_EQ(changedPixels(0, 0, kW, kH), 0);
}

}  // namespace
