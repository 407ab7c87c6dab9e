// Author mode's panel of the script's problems: every error and warning the checker found at the
// last reload, one after another at the bottom of the window (above the timeline strip), a title
// row counting them, errors tinted red and warnings yellow, long ones wrapped. Draws into the
// current framebuffer and leaves the GL state as it found it; a draw allocates nothing.
#pragma once

#include <string>
#include <vector>

class FontSystem;

namespace overlay {

class ProblemPanel {
public:
    // The font must outlive the panel.
    explicit ProblemPanel(FontSystem& font);

    // What the panel says, set once a reload.
    void clear();
    void add(int line, bool isError, const char* text);
    int errors() const { return errors_; }
    int warnings() const { return warnings_; }
    bool empty() const { return problems_.empty(); }

    // Draws the panel with its lowest row `bottomGap` pixels above the window's bottom edge;
    // nothing when there is no problem.
    void draw(int windowWidth, int windowHeight, int bottomGap);

    // Layout in window pixels: row i (0 the title) has its glyphs' top at
    // panelTop - kMargin - i * kLinePitch, where the panel holds rowsShown rows above bottomGap.
    static constexpr int kMargin = 6;
    static constexpr int kLinePitch = 18;
    static constexpr int kRows = 12;          // the title and the problems' rows, at most
    static constexpr int kRowsAProblem = 3;   // a long problem wraps onto this many rows
    static constexpr float kErrorTint[3] = {1.0f, 0.3f, 0.3f};
    static constexpr float kWarningTint[3] = {1.0f, 0.85f, 0.25f};

    // The rows a draw lays out for a window this wide (the title counted).
    int rowsFor(int windowWidth) const;

private:
    struct Entry {
        bool isError;
        std::string text;   // "line N: error: text"
    };

    FontSystem& font_;
    std::vector<Entry> problems_;
    int errors_ = 0, warnings_ = 0;
    char title_[96] = {};
};

}  // namespace overlay
