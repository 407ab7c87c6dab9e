#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

#include "fontgen/GlyphSheet.h"

namespace {

// Copies one rendered glyph into its cell, pen near the cell's left edge, clipped to the cell.
void placeGlyph(const FT_GlyphSlot slot, int code, CoverageSheet& sheet) {
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = cellLeft(code);
    const int top = cellTop(code);
    const int originX = left + PEN_X + slot->bitmap_left;
    const int originY = top + BASELINE_ROW - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = originY + int(row);
        if (y < top || y >= top + CELL - 1) continue;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int x = originX + int(col);
            if (x < left || x >= left + CELL || !inInkColumns(x)) continue;
            const unsigned char v = bitmap.buffer[int(row) * bitmap.pitch + int(col)];
            sheet.at(x, y) = float(v) / 255.0f;
        }
    }
}

}  // namespace

bool renderCoverage(const char* fontPath, CoverageSheet& sheet) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "fontgen: FreeType could not start\n");
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath, 0, &face) != 0) {
        std::fprintf(stderr, "fontgen: cannot open font %s\n", fontPath);
        FT_Done_FreeType(library);
        return false;
    }
    bool ok = FT_Set_Pixel_Sizes(face, GLYPH_PIXEL_WIDTH, GLYPH_PIXEL_HEIGHT) == 0;
    for (int code = FIRST_CODE + 1; ok && code <= LAST_CODE; ++code) {
        if (FT_Load_Char(face, glyphForCode(code), FT_LOAD_RENDER) != 0 ||
            face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            std::fprintf(stderr, "fontgen: %s cannot render character %d\n", fontPath, code);
            ok = false;
            break;
        }
        placeGlyph(face->glyph, code, sheet);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}
