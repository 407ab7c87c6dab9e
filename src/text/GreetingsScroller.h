// The greetings typed in the lower-left corner: a line every 4 seconds, ten to a page, in
// Spanish or English, starting over after the last line.
#pragma once

class FontSystem;

constexpr int SCROLLER_SLOTS = 100;
constexpr int SCROLLER_LINE = 90;   // bytes per slot, terminator included

class GreetingsScroller {
public:
    GreetingsScroller();
    virtual ~GreetingsScroller();

    void useEnglish();
    void createFont();
    void setFontExtent(int width, int height);
    void update();                 // reads the millisecond clock
    void updateAt(double nowMs);   // the same, at a given clock reading
    // The lines `seconds` of show time bring (one at 0, then one every 4 seconds), whatever was
    // shown before: the greetings follow the show's clock and land where a run would have them.
    void showAt(double seconds);
    void draw();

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
    char lines_[SCROLLER_SLOTS][SCROLLER_LINE] = {};
    FontSystem* font_ = nullptr;
    unsigned first_ = 0;
    unsigned last_ = 0;
    unsigned shownOnPage_ = 0;
    unsigned pageLimit_ = 9;
    unsigned lastLine_ = 51;
    unsigned pages_ = 0;
    bool active_ = true;
};
