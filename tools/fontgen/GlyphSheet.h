// The font sheet as the font loader reads it: 16 x 8 cells of 16 x 16 pixels holding the 95
// printable ASCII glyphs, laid out top-down here and flipped as a whole when written.
#pragma once

#include <vector>

constexpr int SHEET_WIDTH = 256;
constexpr int SHEET_HEIGHT = 128;
constexpr int CELL = 16;
constexpr int FIRST_CODE = 32;
constexpr int LAST_CODE = 126;
// Rows of the cell above and below the pen's baseline: cap height fits above, descenders
// below, and the cell's last row stays empty because the loader samples only 0.12 of a row.
constexpr int BASELINE_ROW = 11;
constexpr int GLYPH_PIXEL_HEIGHT = 15;
constexpr int GLYPH_PIXEL_WIDTH = 16;  // bold mono at this width advances ~10 pixels
// The loader filters the mask linearly, so a cell's outer columns are seen through its
// neighbours' edges: ink, glow and rim stay off them. The pen starts after the left one.
constexpr int PEN_X = 1;
inline bool inInkColumns(int x) { return x % CELL != 0 && x % CELL != CELL - 1; }

// Ink coverage 0..1 of the whole sheet, top row first, glyphs upright.
struct CoverageSheet {
    std::vector<float> ink = std::vector<float>(SHEET_WIDTH * SHEET_HEIGHT, 0.0f);
    float& at(int x, int y) { return ink[y * SHEET_WIDTH + x]; }
    float at(int x, int y) const { return ink[y * SHEET_WIDTH + x]; }
};

// The character drawn in the cell of code c: the Spanish texts write ~ for n with tilde.
inline unsigned long glyphForCode(int c) { return c == '~' ? 0x00F1ul : static_cast<unsigned long>(c); }

// Top-left pixel of the cell of code c in the upright sheet.
inline int cellLeft(int c) { return ((c - FIRST_CODE) % 16) * CELL; }
inline int cellTop(int c) { return ((c - FIRST_CODE) / 16) * CELL; }

// Renders the glyphs with FreeType; false with a message on standard error on failure.
bool renderCoverage(const char* fontPath, CoverageSheet& sheet);

// Paints the colour image (glyphs on black) and the mask image (dark glyphs on white) as packed
// RGB rows, already flipped into the file's bottom-up cell order.
void paintColour(const CoverageSheet& sheet, std::vector<unsigned char>& rgb);
void paintMask(const CoverageSheet& sheet, std::vector<unsigned char>& rgb);
