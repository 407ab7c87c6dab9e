/*
 * Collects a reload's problems as prefixed strings with error and warning counts and a title, then
 * draws them over a dark panel. rowsFor and draw share the same wrapping through fitChars and
 * rowsOf, so the height a caller reserves matches what is drawn. Each problem's rows are tinted by
 * multiplying with its colour, and when rows overflow the last row counts what is left out.
 */
#include "overlay/ProblemPanel.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

#include "overlay/FontExtent.h"
#include "overlay/OverlayGlState.h"

namespace overlay {

namespace {

constexpr float kPanelAlpha = 0.7f;

int fitChars(int windowWidth) {
    return std::max(0, int((windowWidth - 2 * ProblemPanel::kMargin - kFontCellOverhang) / kFontAdvance));
}

int rowsOf(const std::string& text, int fit) {
    // Ceiling division clamped to 1..kRowsAProblem: with 80 characters fitting, 170 characters
    // take 3 rows and 300 are cut at 240.
    const int rows = fit > 0 ? int((text.size() + size_t(fit) - 1) / size_t(fit)) : 0;
    return std::min(std::max(rows, 1), ProblemPanel::kRowsAProblem);
}

void tint(const float* colour, float x0, float y0, float x1, float y1) {
    OverlayGlState::flatBlended();
    // Multiplies what is already drawn, the dark panel and the white glyphs, by the colour, so the
    // text turns red or yellow while the panel stays dark.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glColor3fv(colour);
    glRecti(int(x0), int(y0), int(x1), int(y1));
}

}  // namespace

ProblemPanel::ProblemPanel(FontSystem& font) : font_(font) {}

void ProblemPanel::clear() {
    problems_.clear();
    errors_ = warnings_ = 0;
    title_[0] = '\0';
}

void ProblemPanel::add(int line, bool isError, const char* text) {
    char where[32] = "";
    // A line of 0 or below drops the "line N: " prefix.
    if (line > 0) std::snprintf(where, sizeof where, "line %d: ", line);
    problems_.push_back({isError, std::string(where) + (isError ? "error: " : "warning: ") + (text ? text : "")});
    ++(isError ? errors_ : warnings_);
    std::snprintf(title_, sizeof title_, "%d error%s, %d warning%s (F3 hides this)", errors_, errors_ == 1 ? "" : "s",
                  warnings_, warnings_ == 1 ? "" : "s");
}

int ProblemPanel::rowsFor(int windowWidth) const {
    const int fit = fitChars(windowWidth);
    int rows = 1;
    for (const Entry& e : problems_) {
        rows += rowsOf(e.text, fit);
        if (rows >= kRows) return kRows;
    }
    return rows;
}

void ProblemPanel::draw(int windowWidth, int windowHeight, int bottomGap) {
    const int fit = fitChars(windowWidth);
    if (problems_.empty() || fit == 0 || windowHeight <= 0) return;
    OverlayGlState state(windowWidth, windowHeight);
    FontExtent extent(font_, windowWidth, windowHeight);

    const int rows = rowsFor(windowWidth);
    const float panelBottom = float(bottomGap);
    // The last row's gap below its glyphs is left out: the lowest glyphs then end at rowTop(rows -
    // 1) - kFontGlyphHeight = panelBottom + kMargin, matching the top margin.
    const float panelTop = panelBottom + float(rows * kLinePitch + 2 * kMargin - (kLinePitch - kFontGlyphHeight));
    const float panelRight = float(windowWidth);
    OverlayGlState::flatBlended();
    glColor4f(0, 0, 0, kPanelAlpha);
    glRecti(0, int(panelBottom), int(panelRight), int(panelTop));

    // Row i's glyphs: from rowTop(i) down kFontGlyphHeight.
    auto rowTop = [&](int i) { return panelTop - float(kMargin + i * kLinePitch); };
    font_.print(kMargin, int(rowTop(0)) - kFontGlyphHeight, "%.*s", fit, title_);
    // When not all fit, the last row says how many are left out.
    int totalRows = 1;
    for (const Entry& e : problems_) totalRows += rowsOf(e.text, fit);
    // A row is kept back for the count line only when the problems do not all fit.
    const int limit = totalRows <= kRows ? kRows : kRows - 1;
    int row = 1;
    size_t shown = 0;
    for (const Entry& e : problems_) {
        const int need = rowsOf(e.text, fit);
        if (row + need > limit) break;
        for (int k = 0; k < need; ++k) {
            // Row k shows characters [k * fit, k * fit + fit) of the text; anything past rowsOf's
            // cap of rows is not drawn.
            const size_t at = std::min(size_t(k) * size_t(fit), e.text.size());
            const int length = int(std::min(size_t(fit), e.text.size() - at));
            font_.print(kMargin, int(rowTop(row + k)) - kFontGlyphHeight, "%.*s", length, e.text.c_str() + at);
        }
        const float top = rowTop(row) + 1, bottom = rowTop(row + need - 1) - float(kFontGlyphHeight) - 1;
        tint(e.isError ? kErrorTint : kWarningTint, 0, bottom, panelRight, top);
        row += need;
        ++shown;
    }
    if (shown < problems_.size())
        font_.print(kMargin, int(rowTop(row)) - kFontGlyphHeight, "... %zu more: lumo --check lists them all",
                    problems_.size() - shown);
}

}  // namespace overlay
