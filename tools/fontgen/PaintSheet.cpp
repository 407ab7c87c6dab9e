#include <algorithm>
#include <cmath>

#include "fontgen/GlyphSheet.h"

namespace {

// A 3 x 3 box blur of the coverage, kept inside each cell so that no glyph lights its
// neighbours; `passes` widens the halo.
CoverageSheet blurInCells(const CoverageSheet& in, int passes) {
    CoverageSheet a = in;
    CoverageSheet b;
    for (int p = 0; p < passes; ++p) {
        for (int y = 0; y < SHEET_HEIGHT; ++y) {
            for (int x = 0; x < SHEET_WIDTH; ++x) {
                const int cx = x - x % CELL, cy = y - y % CELL;
                float sum = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < cx || sx >= cx + CELL || sy < cy || sy >= cy + CELL) continue;
                        if (!inInkColumns(sx)) continue;
                        sum += a.at(sx, sy);
                    }
                }
                b.at(x, y) = inInkColumns(x) ? sum / 9.0f : 0.0f;
            }
        }
        std::swap(a, b);
    }
    return a;
}

unsigned char toByte(float v) {
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Writes sheet pixel (x, y) into the file's row order: the whole grid upside down.
void put(std::vector<unsigned char>& rgb, int x, int y, float r, float g, float b) {
    unsigned char* p = &rgb[(std::size_t(SHEET_HEIGHT - 1 - y) * SHEET_WIDTH + std::size_t(x)) * 3];
    p[0] = toByte(r);
    p[1] = toByte(g);
    p[2] = toByte(b);
}

}  // namespace

void paintColour(const CoverageSheet& sheet, std::vector<unsigned char>& rgb) {
    rgb.assign(std::size_t(SHEET_WIDTH) * SHEET_HEIGHT * 3, 0);
    const CoverageSheet glow = blurInCells(sheet, 2);
    for (int y = 0; y < SHEET_HEIGHT; ++y) {
        // Warm white at the top of the letters running to gold at the baseline and below.
        const float t = std::clamp(float(y % CELL) / float(BASELINE_ROW + 2), 0.0f, 1.0f);
        const float fr = 1.00f, fg = 0.97f - 0.27f * t, fb = 0.88f - 0.70f * t;
        for (int x = 0; x < SHEET_WIDTH; ++x) {
            const float ink = sheet.at(x, y);
            const float halo = 0.45f * glow.at(x, y) * (1.0f - ink);
            put(rgb, x, y, ink * fr + halo * 0.85f, ink * fg + halo * 0.50f, ink * fb + halo * 0.10f);
        }
    }
}

void paintMask(const CoverageSheet& sheet, std::vector<unsigned char>& rgb) {
    rgb.assign(std::size_t(SHEET_WIDTH) * SHEET_HEIGHT * 3, 255);
    // A soft dark rim around each glyph keeps the letters readable over bright scenes.
    const CoverageSheet rim = blurInCells(sheet, 1);
    for (int y = 0; y < SHEET_HEIGHT; ++y) {
        for (int x = 0; x < SHEET_WIDTH; ++x) {
            const float dark = std::max(sheet.at(x, y), std::min(1.0f, 1.6f * rim.at(x, y)) * 0.75f);
            const float v = 1.0f - dark;
            put(rgb, x, y, v, v, v);
        }
    }
}
