// The author's heads-up display: music time, frame rate, recent events, scene, camera, modes and
// the tracks' row and values in the top-left corner, in the show's own font, over everything,
// with the script's error (if any) in red below. Draws into the current framebuffer and leaves
// the GL state as it found it.
#pragma once

#include <cstddef>

#include "overlay/HudInfo.h"

class FontSystem;

namespace overlay {

class Hud {
public:
    // The font must outlive the display; its extent is set for each draw and put back after.
    explicit Hud(FontSystem& font);

    void draw(const HudInfo& info, int windowWidth, int windowHeight);
    // Only the error lines, for when the display is off but the script does not parse (read up
    // to kHudErrorChars).
    void drawError(const char* error, int windowWidth, int windowHeight);

    // Layout in window pixels, origin top-left: line i's glyphs cover y in
    // [kMargin + i * kLinePitch, kMargin + i * kLinePitch + 16).
    static constexpr int kMargin = 6;
    static constexpr int kLinePitch = 18;
    static constexpr int kErrorRows = 3;   // a long error wraps onto this many lines
    static constexpr int kMaxLines = 4 + kHudEvents + 2 + kHudTracks + kErrorRows;
    static constexpr int kLineChars = 128;

private:
    void begin(int windowWidth);
    void addLine(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void addError(const char* error, std::size_t size);
    void drawLines(int windowWidth, int windowHeight);

    FontSystem& font_;
    char lines_[kMaxLines][kLineChars] = {};
    int lineCount_ = 0;
    int firstErrorLine_ = kMaxLines;
    int fitChars_ = 0;  // characters of a line that fit the window
};

}  // namespace overlay
