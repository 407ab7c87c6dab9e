// The font's extent set to window pixels for an overlay's draw and put back after: the show's
// extent is the greetings' 800 x 600 layout.
#pragma once

#include "text/FontSystem.h"

namespace overlay {

class FontExtent {
public:
    FontExtent(FontSystem& font, int width, int height)
        : font_(font), width_(font.extentWidth()), height_(font.extentHeight()) {
        font_.setExtent(width, height);
    }
    ~FontExtent() { font_.setExtent(int(width_), int(height_)); }
    FontExtent(const FontExtent&) = delete;
    FontExtent& operator=(const FontExtent&) = delete;

private:
    FontSystem& font_;
    float width_, height_;
};

// The font's metrics in its extent's units (window pixels here).
constexpr float kFontAdvance = 14.3f;       // 10 units, stretched 1.43 wide
constexpr float kFontCellOverhang = 8.58f;  // a cell is 22.88 wide: wider than the advance
constexpr int kFontGlyphHeight = 16;

}  // namespace overlay
