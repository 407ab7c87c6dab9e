// Capital letters drawn as round-ended strokes on a 4 x 6 grid (y downwards): enough for the
// show's words. Distances are in display units, so strokes, glow and edges stay even.
#pragma once

#include <string>
#include <vector>

namespace paint {

struct Stroke {
    float x0, y0, x1, y1;
};

class Lettering {
public:
    // Lays `text` out with its top-left at (left, top); `unit` is one grid step on screen,
    // `gap` the space between letters in grid steps. Unknown characters leave a space.
    Lettering(const std::string& text, float left, float top, float unit, float gap = 1.6f);

    // Width of a text of `letters` letters, in grid steps.
    static float widthInUnits(int letters, float gap = 1.6f) { return float(letters) * 4.0f + float(letters - 1) * gap; }

    // Distance from (u, v) to the centre lines of the strokes (0 on a stroke).
    float distance(float u, float v) const;

private:
    std::vector<Stroke> strokes_;  // in display units
};

}  // namespace paint
