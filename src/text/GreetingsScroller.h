// The greetings typed in the lower-left corner: a line every 4 seconds, ten to a page, in
// Spanish or English, starting over after the last line. The text is the built-in one, or the
// lines a script gives.
#pragma once

class FontSystem;

constexpr int SCROLLER_SLOTS = 100;
// Bytes per slot, terminator included: a line is cut where the font's print cuts it.
constexpr int SCROLLER_LINE = 256;
// Characters that fit the 800-unit layout from the left margin (14.3 units a glyph).
constexpr int SCROLLER_LINE_FITS = 55;

class GreetingsScroller {
public:
    GreetingsScroller();
    virtual ~GreetingsScroller();

    void useEnglish();
    bool english() const { return english_; }
    // The script's lines (at most SCROLLER_SLOTS, each cut to SCROLLER_LINE - 1 bytes) instead
    // of the built-in text; none shows nothing. The place in the text is kept when the new text
    // still reaches it (a reload), else the text starts over.
    void useLines(const char* const* lines, int count);
    // Back to the built-in text of the chosen language, when the script's lines were in use.
    void useBuiltIn();
    bool scriptLines() const { return scriptLines_; }
    void createFont();
    void setFontExtent(int width, int height);
    // One line more when 4 seconds of the given clock (ms) have passed since the last one.
    void updateAt(double nowMs);
    // The lines `seconds` of show time bring (one at 0, then one every 4 seconds), whatever was
    // shown before: the greetings follow the show's clock and land where a run would have them.
    void showAt(double seconds);
    void draw();
    // The greetings' alpha (a track's greetings.alpha): 0 draws nothing, 1 as they are.
    void setAlpha(float alpha) { alpha_ = alpha; }
    float alpha() const { return alpha_; }

    const char* line(int i) const { return lines_[i]; }
    unsigned first() const { return first_; }
    unsigned last() const { return last_; }
    unsigned shownOnPage() const { return shownOnPage_; }
    unsigned pages() const { return pages_; }
    unsigned lastLine() const { return lastLine_; }
    bool active() const { return active_; }
    FontSystem* font() const { return font_; }

    // Time of the last advance, for the whole process; "long ago" at start so that the first
    // tick advances.
    static double lastAdvanceMs;

private:
    void showNextLine();
    void roundAgainAfterLast();   // back to an empty first page once past the last line

    char lines_[SCROLLER_SLOTS][SCROLLER_LINE] = {};
    FontSystem* font_ = nullptr;
    unsigned first_ = 0;
    unsigned last_ = 0;
    unsigned shownOnPage_ = 0;
    unsigned pageLimit_ = 9;
    unsigned lastLine_ = 51;
    unsigned pages_ = 0;
    bool active_ = true;
    bool english_ = false;
    bool scriptLines_ = false;
    float alpha_ = 1;
};
