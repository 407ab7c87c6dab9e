/*
 * Turns a string of capitals into on-screen line segments and measures distance to them. The
 * constructor looks each character up in a fixed stroke table, scales the strokes by `unit` and
 * shifts them to the pen position. distance takes the minimum over all stored segments, and
 * callers turn that number into ink, glow or mask.
 */
#include "imagegen/Letters.h"

#include <algorithm>
#include <cmath>

namespace paint {

namespace {

struct Glyph {
    char letter;
    std::vector<Stroke> strokes;
};

// Each letter is a chain of strokes on a 4 x 6 grid, (0, 0) top-left.
const std::vector<Glyph>& glyphs() {
    static const std::vector<Glyph> table = {
        {'A', {{0, 6, 0, 2}, {0, 2, 2, 0}, {2, 0, 4, 2}, {4, 2, 4, 6}, {0, 3.6f, 4, 3.6f}}},
        {'D', {{0, 0, 0, 6}, {0, 0, 2.5f, 0}, {2.5f, 0, 4, 1.5f}, {4, 1.5f, 4, 4.5f}, {4, 4.5f, 2.5f, 6}, {2.5f, 6, 0, 6}}},
        {'E', {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 6, 4, 6}, {0, 3, 3, 3}}},
        {'G', {{4, 1, 3, 0}, {3, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 5}, {0, 5, 1, 6}, {1, 6, 3, 6}, {3, 6, 4, 5},
               {4, 5, 4, 3.5f}, {4, 3.5f, 2.3f, 3.5f}}},
        {'I', {{2, 0, 2, 6}, {1, 0, 3, 0}, {1, 6, 3, 6}}},
        {'L', {{0, 0, 0, 6}, {0, 6, 4, 6}}},
        {'M', {{0, 6, 0, 0}, {0, 0, 2, 3.2f}, {2, 3.2f, 4, 0}, {4, 0, 4, 6}}},
        {'N', {{0, 6, 0, 0}, {0, 0, 4, 6}, {4, 6, 4, 0}}},
        {'O', {{1, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 5}, {4, 5, 3, 6}, {3, 6, 1, 6}, {1, 6, 0, 5}, {0, 5, 0, 1}, {0, 1, 1, 0}}},
        {'R', {{0, 6, 0, 0}, {0, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 2}, {4, 2, 3, 3}, {3, 3, 0, 3}, {2, 3, 4, 6}}},
        {'S', {{4, 1, 3, 0}, {3, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 2}, {0, 2, 1, 3}, {1, 3, 3, 3}, {3, 3, 4, 4},
               {4, 4, 4, 5}, {4, 5, 3, 6}, {3, 6, 1, 6}, {1, 6, 0, 5}}},
        {'T', {{0, 0, 4, 0}, {2, 0, 2, 6}}},
        {'U', {{0, 0, 0, 5}, {0, 5, 1, 6}, {1, 6, 3, 6}, {3, 6, 4, 5}, {4, 5, 4, 0}}},
    };
    return table;
}

// Projects the point onto the segment's line and clamps to its ends: stroke (0,0)-(4,0) and point
// (6,3) give t = 1.5, clamped to 1, so the distance is to (4,0), about 3.61.
float segmentDistance(const Stroke& s, float u, float v) {
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float len2 = dx * dx + dy * dy;
    // A zero-length stroke has len2 = 0, and t = 0 avoids dividing by zero.
    float t = len2 > 0 ? ((u - s.x0) * dx + (v - s.y0) * dy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float px = s.x0 + t * dx - u, py = s.y0 + t * dy - v;
    return std::sqrt(px * px + py * py);
}

}  // namespace

Lettering::Lettering(const std::string& text, float left, float top, float unit, float gap) {
    float x = left;
    for (char c : text) {
        for (const Glyph& g : glyphs()) {
            if (g.letter != c) continue;
            for (const Stroke& s : g.strokes)
                strokes_.push_back({x + s.x0 * unit, top + s.y0 * unit, x + s.x1 * unit, top + s.y1 * unit});
        }
        // Unknown characters still advance the pen: with unit 28 and gap 1.6 each step is 156.8.
        x += (4.0f + gap) * unit;
    }
}

float Lettering::distance(float u, float v) const {
    // Empty lettering answers 1e9, far past any ink or halo.
    float best = 1e9f;
    for (const Stroke& s : strokes_) best = std::min(best, segmentDistance(s, u, v));
    return best;
}

}  // namespace paint
