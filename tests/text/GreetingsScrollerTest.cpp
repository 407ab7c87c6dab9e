/*
 * Exercises GreetingsScroller: its built-in Spanish and English line tables, lines given by a
 * script, paging ten lines at a time, and the advance of one line every four seconds. The advance
 * clock is the static lastAdvanceMs shared by every scroller, so fixtures reset it to the far
 * past, which makes a scroller's first update always advance. ScrollerDrawTest moves into a
 * scratch directory holding Data/font.jpg and Data/font_alpha.jpg and has the scroller create its
 * font from them. It then reads back which of sixteen rows show a white first glyph.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "FontImages.h"
#include "support/TestSupport.h"
#include "text/FontSystem.h"
#include "text/GreetingsScroller.h"

using namespace text_test;

namespace {

// One advance interval in milliseconds; times fed kStep apart move exactly one line per update.
constexpr double kStep = 4000.0;

struct Language {
    bool english;
    unsigned lines;
};
// Line counts of the two built-in tables, so the last line is 51 in Spanish and 47 in English.
const Language kLanguages[] = {{false, 52}, {true, 48}};

class GreetingsScrollerTest : public ::testing::Test {
protected:
    // At -1e12 ms, any time given to the first updateAt counts as long enough ago.
    void SetUp() override { GreetingsScroller::lastAdvanceMs = -1e12; }
    GreetingsScroller scroller;
};

TEST_F(GreetingsScrollerTest, StartsOnLineZeroInSpanish) {
    EXPECT_EQ(scroller.first(), 0u);
    EXPECT_EQ(scroller.last(), 0u);
    EXPECT_EQ(scroller.shownOnPage(), 0u);
    EXPECT_EQ(scroller.pages(), 0u);
    EXPECT_EQ(scroller.lastLine(), 51u);
    EXPECT_TRUE(scroller.active());
    // No font exists until createFont is called.
    EXPECT_EQ(scroller.font(), nullptr);
    EXPECT_STREQ(scroller.line(0), "En estas fechas tan se~aladas para la escena");
}

TEST_F(GreetingsScrollerTest, PagesOfTenAndWrapAfterTheLastLine) {
    for (const Language& lang : kLanguages) {
        GreetingsScroller s;
        if (lang.english) s.useEnglish();
        EXPECT_EQ(s.lastLine(), lang.lines - 1);
        // Reset per language: the Spanish pass leaves the shared clock at 107 × 4000 ms, and the
        // English pass's first times would then be too early to advance.
        GreetingsScroller::lastAdvanceMs = -1e12;
        // Two full turns: the text repeats every `lines` advances, ten lines to a page.
        for (unsigned k = 1; k <= 2 * lang.lines + 3; ++k) {
            s.updateAt(k * kStep);
            // For Spanish, advance 55 gives last 55 % 52 = 3, page start 0 and three lines shown;
            // advance 47 gives last 47, page start 40 and seven lines shown.
            const unsigned expectLast = k % lang.lines;
            ASSERT_EQ(s.last(), expectLast) << "english " << lang.english << " advance " << k;
            ASSERT_EQ(s.first(), expectLast / 10 * 10) << "advance " << k;
            ASSERT_EQ(s.shownOnPage(), expectLast % 10) << "advance " << k;
        }
    }
}

TEST_F(GreetingsScrollerTest, AdvancesOneLineEveryFourSecondsAtMost) {
    scroller.updateAt(1000);  // first tick: "long ago" has passed
    EXPECT_EQ(scroller.last(), 1u);
    // 4999 is 3999 ms after 1000, short of a step; going back to 1000 doesn't advance either.
    scroller.updateAt(4999);
    scroller.updateAt(1000);
    EXPECT_EQ(scroller.last(), 1u);
    // Exactly 4000 ms later is enough.
    scroller.updateAt(5000);
    EXPECT_EQ(scroller.last(), 2u);
    scroller.updateAt(60000);  // a long gap is still one line
    EXPECT_EQ(scroller.last(), 3u);
    // The clock takes the time of the update that advanced, 60000 rather than 5000 + 4000, so
    // 63999 is still too soon.
    EXPECT_DOUBLE_EQ(GreetingsScroller::lastAdvanceMs, 60000.0);
    scroller.updateAt(63999);
    EXPECT_EQ(scroller.last(), 3u);
}

TEST_F(GreetingsScrollerTest, EnglishKeepsTheSpanishTailAndStartsOver) {
    // The first update advances from the far past and the second a full step later, leaving last
    // at 2 before the switch.
    scroller.updateAt(0);
    scroller.updateAt(kStep);
    scroller.useEnglish();
    EXPECT_EQ(scroller.last(), 0u);
    EXPECT_EQ(scroller.first(), 0u);
    EXPECT_EQ(scroller.lastLine(), 47u);
    GreetingsScroller spanish;
    // English has four lines fewer. Slots 48..51 still hold the Spanish text, and slots from 52 up
    // to SCROLLER_SLOTS stay empty.
    for (int i = 48; i < 52; ++i) EXPECT_STREQ(scroller.line(i), spanish.line(i));
    for (int i = 52; i < SCROLLER_SLOTS; ++i) EXPECT_STREQ(scroller.line(i), "");
}

// A reload with edited lines keeps the place when the new text still reaches it.
TEST_F(GreetingsScrollerTest, ScriptLinesKeepThePlaceOnlyWhenTheyStillReachIt) {
    const char* const five[] = {"a", "b", "c", "d", "e"};
    const char* const two[] = {"x", "y"};
    scroller.useLines(five, 5);
    EXPECT_TRUE(scroller.scriptLines());
    EXPECT_EQ(scroller.lastLine(), 4u);
    for (int k = 1; k <= 3; ++k) scroller.updateAt(k * kStep);
    EXPECT_EQ(scroller.last(), 3u);
    scroller.useLines(five, 5);
    EXPECT_EQ(scroller.last(), 3u);
    scroller.useLines(two, 2);
    EXPECT_EQ(scroller.last(), 0u);
    EXPECT_STREQ(scroller.line(1), "y");
    EXPECT_STREQ(scroller.line(2), "");
    // Going back to the built-in table restores the Spanish lines and their count.
    scroller.useBuiltIn();
    EXPECT_FALSE(scroller.scriptLines());
    EXPECT_STREQ(scroller.line(0), "En estas fechas tan se~aladas para la escena");
    EXPECT_EQ(scroller.lastLine(), 51u);
}

// --- what is drawn, read back from the window ------------------------------------------------

class ScrollerDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        // createFont looks for its images under Data in the working directory, so the fixture
        // writes them there and moves into the scratch directory.
        std::filesystem::create_directories(dir.file("Data"));
        writeWhiteColour(dir.file("Data/font.jpg"));
        writeBlackMask(dir.file("Data/font_alpha.jpg"));
        // Kept so TearDown can return to it and later tests resolve relative paths as before.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        GreetingsScroller::lastAdvanceMs = -1e12;
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    // The rows (0 = y 256, 1 = y 240, ...) that show a first glyph at x = 5.
    std::string litRows(GreetingsScroller& s) {
        prepareFrame();
        s.draw();
        std::string rows;
        // Row r is sampled at x 5 and y 264 - 16r, the middle of a 16-pixel line: row 0 at 264,
        // row 15 at 24.
        for (int r = 0; r < 16; ++r) rows += near(5, 256 - 16 * r + 8, 255, 255, 255) ? '#' : '.';
        return rows;
    }
    void advance(GreetingsScroller& s, int n) {
        // Each call moves the fixture clock one step on, so each call advances exactly one line.
        for (int i = 0; i < n; ++i) s.updateAt(clock += kStep);
    }

    testing_support::ScratchDir dir;
    std::filesystem::path previous;
    double clock = 0;
};

TEST_F(ScrollerDrawTest, TypesLinesDownwardsWithABlankSlotSixAndNewPages) {
    GreetingsScroller s;
    s.createFont();
    ASSERT_NE(s.font(), nullptr);
    ASSERT_TRUE(s.font()->ready());
    s.setFontExtent(800, 600);
    EXPECT_FLOAT_EQ(s.font()->extentWidth(), 800.0f);

    EXPECT_EQ(litRows(s), "#...............");
    advance(s, 7);  // lines 0-7, slot 6 empty
    EXPECT_EQ(litRows(s), "######.#........");
    advance(s, 2);  // a full page
    EXPECT_EQ(litRows(s), "######.###......");
    advance(s, 1);  // the eleventh line starts a page alone at y = 256
    EXPECT_EQ(litRows(s), "#...............");
    advance(s, 41);  // lines 50-51
    EXPECT_EQ(s.first(), 50u);
    EXPECT_EQ(litRows(s), "##..............");
    advance(s, 1);  // back to line 0 alone
    EXPECT_EQ(litRows(s), "#...............");
    EXPECT_EQ(s.last(), 0u);
}

TEST_F(ScrollerDrawTest, EnglishLastPageHoldsLinesFortyToFortySeven) {
    GreetingsScroller s;
    s.useEnglish();
    s.createFont();
    s.setFontExtent(800, 600);
    advance(s, 47);
    EXPECT_EQ(s.first(), 40u);
    EXPECT_EQ(litRows(s), "########........");
    advance(s, 1);
    EXPECT_EQ(litRows(s), "#...............");
}

// A script's lines are typed in the same layout: a page of ten from y 256 down, then over.
TEST_F(ScrollerDrawTest, ScriptLinesDrawInTheSameLayoutAndNoneDrawNothing) {
    GreetingsScroller s;
    s.createFont();
    s.setFontExtent(800, 600);
    const char* lines[12];
    for (int i = 0; i < 12; ++i) lines[i] = i == 2 ? "" : "line";
    s.useLines(lines, 12);
    EXPECT_EQ(litRows(s), "#...............");
    advance(s, 3);
    EXPECT_EQ(litRows(s), "##.#............");
    advance(s, 7);   // the eleventh line starts a page
    EXPECT_EQ(litRows(s), "#...............");
    advance(s, 2);   // after the twelfth, the first again
    // Twelve advances wrap a twelve-line script back to 0.
    EXPECT_EQ(litRows(s), "#...............");
    EXPECT_EQ(s.last(), 0u);
    // With zero lines there is nothing to draw, not even the first slot.
    s.useLines(lines, 0);
    EXPECT_EQ(litRows(s), "................");
}

TEST_F(ScrollerDrawTest, MissingFontImagesReportOnceAndDrawNothing) {
    std::filesystem::remove_all(dir.file("Data"));
    testing_support::DialogRecorder dialogs;
    GreetingsScroller s;
    // Without a font, draw must do nothing.
    s.draw();  // no font yet: nothing to do
    s.createFont();
    ASSERT_EQ(dialogs.dialogs().size(), 1u);
    EXPECT_EQ(dialogs.dialogs()[0].text, "FontSystem Error");
    s.setFontExtent(800, 600);
    advance(s, 3);
    prepareFrame();
    s.draw();
    // Advancing and drawing with the failed font changes no pixel in 0..400 by 100..300.
    EXPECT_EQ(changedPixels(0, 100, 400, 200), 0);
}

}  // namespace
