// fontgen <font.ttf> <font.jpg> <font_alpha.jpg>
// Renders the printable ASCII glyphs of a TrueType font into the show's two font images: the
// colour image (golden glyphs on black) and the mask (dark glyphs on white).
#include <cstdio>
#include <vector>

#include "fontgen/GlyphSheet.h"
#include "common/JpegWriter.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontgen <font.ttf> <font.jpg> <font_alpha.jpg>\n");
        return 1;
    }
    CoverageSheet sheet;
    if (!renderCoverage(argv[1], sheet)) return 1;

    std::vector<unsigned char> rgb;
    paintColour(sheet, rgb);
    if (!writeJpegRgb(argv[2], SHEET_WIDTH, SHEET_HEIGHT, rgb.data(), 95)) return 1;
    paintMask(sheet, rgb);
    if (!writeJpegRgb(argv[3], SHEET_WIDTH, SHEET_HEIGHT, rgb.data(), 95)) return 1;
    return 0;
}
