// fontgen <font.ttf> <font.jpg> <font_alpha.jpg>
// Renders the printable ASCII glyphs of a TrueType font into the show's two font images: the
// colour image (golden glyphs on black) and the mask (dark glyphs on white).
#include <string>
#include <vector>

#include "common/CommandLine.h"
#include "common/JpegWriter.h"
#include "fontgen/GlyphSheet.h"

int main(int argc, char** argv) {
    CLI::App app{"Renders a TrueType font's printable ASCII glyphs into the show's two font images.",
                 "fontgen"};
    std::string font, colour, mask;
    app.add_option("font.ttf", font, "the TrueType font")->required();
    app.add_option("font.jpg", colour, "the colour image to write (golden glyphs on black)")->required();
    app.add_option("font_alpha.jpg", mask, "the mask image to write (dark glyphs on white)")->required();
    int status = 0;
    if (!parseCommandLine(app, argc, argv, status)) return status;

    CoverageSheet sheet;
    if (!renderCoverage(font.c_str(), sheet)) return 1;
    std::vector<unsigned char> rgb;
    paintColour(sheet, rgb);
    if (!writeJpegRgb(colour.c_str(), SHEET_WIDTH, SHEET_HEIGHT, rgb.data(), 95)) return 1;
    paintMask(sheet, rgb);
    if (!writeJpegRgb(mask.c_str(), SHEET_WIDTH, SHEET_HEIGHT, rgb.data(), 95)) return 1;
    return 0;
}
