/*
 * Collects up to kMaxLines text lines in fixed buffers, each cut to what fits the window's width,
 * then draws them at the top-left over a dark panel. Error lines go last and are tinted red. draw
 * and drawError both call begin first, which empties the lines and works out the width; then they
 * add lines and end with drawLines.
 */
#include "overlay/Hud.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "overlay/FontExtent.h"
#include "overlay/OverlayGlState.h"
#include "text/FontSystem.h"

namespace overlay {

namespace {

constexpr float kAdvance = kFontAdvance;
constexpr float kCellOverhang = kFontCellOverhang;
constexpr int kGlyphHeight = kFontGlyphHeight;
constexpr float kPanelAlpha = 0.55f;
constexpr float kErrorTint[3] = {1.0f, 0.25f, 0.25f};

void rect(float x0, float y0, float x1, float y1) { glRecti(int(x0), int(y0), int(x1), int(y1)); }

}  // namespace

Hud::Hud(FontSystem& font) : font_(font) {}

void Hud::begin(int windowWidth) {
    lineCount_ = 0;
    firstErrorLine_ = kMaxLines;
    // Width left after both margins and one cell's overhang, in advances: 400 pixels left gives
    // (400 - 8.58) / 14.3 = 27.37, so 27 characters.
    const int fit = int((windowWidth - 2 * kMargin - kCellOverhang) / kAdvance);
    // Capping at kLineChars - 1 keeps the terminator written at fitChars_ inside the buffer.
    fitChars_ = std::clamp(fit, 0, kLineChars - 1);
}

void Hud::addLine(const char* format, ...) {
    // Lines past the limit are dropped without notice.
    if (lineCount_ >= kMaxLines) return;
    char* line = lines_[lineCount_++];
    std::va_list args;
    va_start(args, format);
    if (std::vsnprintf(line, kLineChars, format, args) < 0) line[0] = '\0';
    va_end(args);
    line[fitChars_] = '\0';
}

void Hud::addError(const char* error, std::size_t size) {
    // With fitChars_ at 0 the loop below would step by 0 and never end.
    if (!error || error[0] == '\0' || fitChars_ == 0) return;
    firstErrorLine_ = lineCount_;
    // strnlen stops at size, so an unterminated array is read only to its end.
    const std::size_t length = strnlen(error, size);
    // Cuts the error into fitChars_-wide chunks, one per line, and stops at kErrorRows rows or at
    // the line limit.
    for (std::size_t at = 0; at < length && lineCount_ < kMaxLines &&
                             lineCount_ - firstErrorLine_ < kErrorRows;
         at += std::size_t(fitChars_))
        addLine("%.*s", int(std::min(std::size_t(fitChars_), length - at)), error + at);
}

void Hud::draw(const HudInfo& info, int windowWidth, int windowHeight) {
    begin(windowWidth);
    if (info.order >= 0)
        addLine("%8.3f s  order %d:%02d", double(info.musicTime), info.order, info.row);
    else
        addLine("%8.3f s", double(info.musicTime));
    addLine("%5.1f fps %6.2f ms", double(info.fps), double(info.frameMs));
    char speed[24] = "";
    if (info.speed != 1.0f) std::snprintf(speed, sizeof speed, "  speed %.2fx", double(info.speed));
    // The arrays are read to their size only, terminated or not.
    constexpr int n = kHudNameChars;
    addLine("%.*s%s%s", n, info.mode, info.paused ? "  paused" : "", speed);
    addLine("scene %.*s  camera %.*s", n, info.scene, n, info.camera);
    const int events = std::clamp(info.eventCount, 0, kHudEvents);
    for (int i = 0; i < events; ++i) addLine("  %.*s", n, info.events[i]);
    if (info.trackRow >= 0) {
        // row:fraction in hundredths of a row, as a tracker's cursor stands between rows.
        const double whole = std::floor(info.trackRow);
        // The fraction is below 1, but its product with 100 can round up to 100; the min keeps it
        // at two digits. For example, 12.345 shows as row 12:34.
        const int hundredths = std::min(99, int((info.trackRow - whole) * 100.0));
        addLine("row %.0f:%02d", whole, hundredths);
        const int shown = std::clamp(info.trackCount, 0, kHudTracks);
        for (int i = 0; i < shown; ++i) addLine("  %-20.*s %10.3f", n, info.trackNames[i], double(info.trackValues[i]));
        if (info.tracksMore > 0) addLine("  and %d more", info.tracksMore);
    }
    addError(info.error, sizeof info.error);
    drawLines(windowWidth, windowHeight);
}

void Hud::drawError(const char* error, int windowWidth, int windowHeight) {
    begin(windowWidth);
    addError(error, kHudErrorChars);
    drawLines(windowWidth, windowHeight);
}

void Hud::drawLines(int windowWidth, int windowHeight) {
    if (lineCount_ == 0 || windowWidth <= 0 || windowHeight <= 0) return;
    // Both restore at scope end what they change, the font's extent back to the show's layout.
    OverlayGlState state(windowWidth, windowHeight);
    FontExtent extent(font_, windowWidth, windowHeight);

    std::size_t longest = 0;
    for (int i = 0; i < lineCount_; ++i) longest = std::max(longest, std::strlen(lines_[i]));
    // Both margins, the longest line's advances and the last cell's overhang past its advance.
    const float panelRight = 2 * kMargin + longest * kAdvance + kCellOverhang;
    auto lineTop = [&](int i) { return float(windowHeight - kMargin - i * kLinePitch); };
    // Leaves kMargin between the last line's glyph bottom and the panel's edge.
    const float panelBottom = lineTop(lineCount_) - (kMargin - (kLinePitch - kGlyphHeight));

    // A dark panel keeps the text readable over any picture.
    OverlayGlState::flatBlended();
    glColor4f(0, 0, 0, kPanelAlpha);
    rect(0, panelBottom, panelRight, float(windowHeight));

    for (int i = 0; i < lineCount_; ++i)
        font_.print(kMargin, int(lineTop(i)) - kGlyphHeight, "%s", lines_[i]);

    // The font has no colour of its own: the error lines are tinted red by multiplying.
    if (firstErrorLine_ < lineCount_) {
        OverlayGlState::flatBlended();
        // The result is the destination times the tint: white text turns red and the dark panel
        // stays dark.
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glColor3fv(kErrorTint);
        rect(0, lineTop(lineCount_) - (kLinePitch - kGlyphHeight), panelRight,
             lineTop(firstErrorLine_));
    }
}

}  // namespace overlay
