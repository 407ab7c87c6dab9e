// Drives FontSystem against a real GL window. Each test builds a font from a colour JPEG and a
// mask JPEG written into a scratch directory, prints formatted text at a position in a virtual
// extent, and reads the back buffer to see which pixels changed and to what grey level. The font
// creates two textures and a vertex buffer, so it is built only once the window exists. Failed
// loads are checked through the recorded dialog, captured stderr and texture widths. The last test
// compares the one-draw-a-string and two-draws-a-glyph paths, and every test puts back the GL
// state it changes for later tests in the same window.
#define GL_GLEXT_PROTOTYPES 1
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <string>
#include <vector>

#include "FontImages.h"
#include "support/TestSupport.h"
#include "text/FontSystem.h"

using namespace text_test;
using testing_support::DialogRecorder;
using testing_support::ScratchDir;
using testing_support::writeJpeg;

namespace {

// True when the pixel at (x, y) reads close to the same level in all three channels; the levels
// compared are the grey constants from FontImages.h.
bool grey(int x, int y, int level) { return near(x, y, level, level, level); }

class FontSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Asserted before anything else, since every test then constructs a FontSystem, which
        // creates GL textures and so needs a current context.
        ASSERT_TRUE(testing_support::ensureGlWindow());
        colour = dir.file("font.jpg");
        mask = dir.file("font_alpha.jpg");
        // Each test starts from a fresh pair in its own scratch directory, so a test that
        // overwrites the images affects no other.
        writeColumnColour(colour);
        writeColumnMask(mask);
    }

    ScratchDir dir;
    std::string colour, mask;
};

// At an 800-unit extent one unit is one pixel, so the 14.3 advance and 22.88 width fall at
// fractional positions, and pixel centres decide which cell owns a column.
TEST_F(FontSystemTest, ThreeLettersDrawOverlappingCellsFourteenPointThreeApart) {
    FontSystem font(colour.c_str(), mask.c_str());
    ASSERT_TRUE(font.ready());
    font.setExtent(800, 600);
    prepareFrame();
    font.print(3, 256, "ABC");

    // Cells start at 3, 17.3 and 31.6 and are 22.88 wide; each later cell covers the earlier.
    struct Probe { int x, level; };
    const int a = kLevelA, b = kLevelB, c = kLevelC, bg = kGrey;
    // Each pair straddles a boundary: 2/3 the left edge, 16/17 A to B at 17.3, 31/32 B to C at
    // 31.6, and 53/54 the right edge at 31.6 + 22.88 = 54.48, where pixel 54's centre at 54.5
    // falls outside.
    const Probe row[] = {{2, bg}, {3, a}, {16, a}, {17, b}, {31, b}, {32, c}, {53, c}, {54, bg}};
    for (const Probe& p : row) EXPECT_TRUE(grey(p.x, 264, p.level)) << "x = " << p.x;
    // Rows 256 through 271 are lit and 255 and 272 are not, so a glyph is 16 pixels tall with its
    // bottom at the given y.
    EXPECT_TRUE(grey(10, 255, kGrey));
    EXPECT_TRUE(grey(10, 256, kLevelA));
    EXPECT_TRUE(grey(10, 271, kLevelA));
    EXPECT_TRUE(grey(10, 272, kGrey));

    // Leaves the model-view matrix current, depth test on and blending off.
    GLint mode = 0;
    // print may change matrices and capabilities while drawing; these checks fix what it must
    // leave behind.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// A show with greetings but no textured skin (nor 3D scene) prints with whatever texture
// environment the font's loading or an earlier pass left: BLEND once painted every cell white.
// Whatever the mode, blank cells keep the frame and a letter is its image; the mode is put back.
TEST_F(FontSystemTest, LettersDrawTheSameWhateverTextureEnvironmentWasLeft) {
    prepareFrame();
    FontSystem font(colour.c_str(), mask.c_str());
    ASSERT_TRUE(font.ready());
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE) << "loading the font changed the texture environment";
    font.setExtent(800, 600);
    // "(" cells from 3 and 31.6 draw nothing; the A's from 17.3 to 40.2 its level.
    struct Probe { int x, level; };
    // The first ( spans 3 to 25.88, the A 17.3 to 40.18 and the last ( 31.6 to 54.48. So x 10 lies
    // only in a blank cell, 20 and 30 where A is drawn over the first ( and before the last one
    // starts, and 45 and 53 only in the last (.
    const Probe row[] = {{2, kGrey},  {10, kGrey}, {20, kLevelA}, {30, kLevelA},
                         {45, kGrey}, {53, kGrey}, {56, kGrey}};
    // Five modes by two drawing paths gives ten passes over the same probes; the scoped trace
    // names the pass that fails.
    for (const GLint left : {GL_MODULATE, GL_BLEND, GL_ADD, GL_REPLACE, GL_DECAL}) {
        for (const bool twoDraws : {false, true}) {
            SCOPED_TRACE(std::to_string(left) + (twoDraws ? ", two draws a glyph" : ", one draw"));
            font.useTwoDrawsAGlyph(twoDraws);
            prepareFrame();
            // Set after the frame is prepared, so it is the mode print finds on entry.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, left);
            font.print(3, 256, "(A(");
            for (const Probe& p : row) EXPECT_TRUE(grey(p.x, 264, p.level)) << "x = " << p.x;
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
            // print must hand back the caller's mode as it found it, not its own.
            EXPECT_EQ(mode, left);
        }
    }
    // Back to MODULATE, the mode found after loading, so tests that run later in the window start
    // from it.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

TEST_F(FontSystemTest, TextWithoutPrintableCharactersDrawsNothingEvenWhereOtherListsLive) {
    FontSystem font(colour.c_str(), mask.c_str());
    ASSERT_TRUE(font.ready());
    font.setExtent(800, 600);

    // Every list name a byte could reach gets a list that paints magenta: text never calls lists.
    std::vector<GLuint> traps;
    // Names already in use are skipped, so only free names become traps and only those are deleted
    // at the end.
    for (GLuint name = 1; name < 512; ++name) {
        if (glIsList(name)) continue;
        glNewList(GLuint(name), GL_COMPILE);
        // Each trap paints an untextured, unblended magenta square and turns texturing back on
        // after itself.
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glColor3f(1, 0, 1);
        glRecti(0, 0, 16, 16);
        glEnable(GL_TEXTURE_2D);
        glEndList();
        traps.push_back(name);
    }

    // Empty text, whitespace controls, other C0 controls with DEL, and bytes above 127.
    const char* const texts[] = {"", "\n\t\r", "\x01\x1f\x7f", "\x80\xa0\xff"};
    for (const char* text : texts) {
        prepareFrame();
        // Passed through %s so the bytes are taken as text, not as a format.
        font.print(3, 256, "%s", text);
        // The region 0..200 by 240..290 holds the whole first row of cells; the message gives the
        // text's length because its bytes don't print.
        EXPECT_EQ(changedPixels(0, 240, 200, 50), 0) << "text of " << std::string(text).size();
    }

    // Control characters neither draw nor move the pen.
    prepareFrame();
    // The arguments join into A, DEL, B after \x01 and a newline. A lands at 3 and B at 17.3 as if
    // the controls were absent, and nothing lies past B's end at 40.18.
    font.print(3, 256, "\x01\n%s", "A\x7f" "B");
    EXPECT_TRUE(grey(5, 264, kLevelA));
    EXPECT_TRUE(grey(20, 264, kLevelB));
    EXPECT_EQ(changedPixels(41, 240, 100, 50), 0);

    for (GLuint name : traps) glDeleteLists(name, 1);
}

TEST_F(FontSystemTest, ExpandsConversionsAndCutsAt255Characters) {
    FontSystem font(colour.c_str(), mask.c_str());
    font.setExtent(800, 600);
    prepareFrame();
    // %s with "A" and %c with 'B' expand to AB, giving the same picture as printing AB.
    font.print(3, 256, "%s%c", "A", 'B');
    EXPECT_TRUE(grey(5, 264, kLevelA));
    EXPECT_TRUE(grey(20, 264, kLevelB));
    EXPECT_EQ(changedPixels(41, 240, 100, 50), 0);

    // Blank glyphs draw nothing here; the 255th character is A and the 256th, B, is cut off.
    // With a 4000-unit extent one pixel is 5 units: A covers 3635.2..3658.1, B would reach 3672.4.
    const std::string text = std::string(254, kBlankChar) + "AB";
    // A starts at 3 + 254 × 14.3 = 3635.2 units, pixel 727.04, and ends at pixel 731.6. So pixel
    // 728 is A, and 733, inside where B would fall (729.9 to 734.5), stays grey.
    font.setExtent(4000, 600);
    prepareFrame();
    font.print(3, 256, "%s", text.c_str());
    EXPECT_TRUE(grey(728, 264, kLevelA));
    EXPECT_TRUE(grey(733, 264, kGrey));
    // The 254 blank cells before A change nothing from x 0 to 720.
    EXPECT_EQ(changedPixels(0, 240, 720, 50), 0);
}

TEST_F(FontSystemTest, NullFormatDrawsNothing) {
    FontSystem font(colour.c_str(), mask.c_str());
    font.setExtent(800, 600);
    prepareFrame();
    // A null format is accepted and leaves the frame untouched.
    font.print(3, 256, nullptr);
    EXPECT_EQ(changedPixels(0, 240, 200, 50), 0);
}

TEST_F(FontSystemTest, MissingImagesShowTheLoadingBoxAndLeaveAFontThatPrintsNothing) {
    struct Case { bool colourThere; int colourWidth; };
    // Colour absent, then colour present with the mask absent. Both raise one dialog, but in the
    // second the colour texture stays loaded at 256 wide while the mask texture has no width.
    for (const Case c : {Case{false, 0}, Case{true, 256}}) {
        // A recorder per case, so the dialog count belongs to this construction alone.
        DialogRecorder dialogs;
        const std::string colourPath = c.colourThere ? colour : dir.file("none.jpg");
        FontSystem font(colourPath.c_str(), dir.file("missing_alpha.jpg").c_str());
        ASSERT_EQ(dialogs.dialogs().size(), 1u);
        EXPECT_EQ(dialogs.dialogs()[0].text, "FontSystem Error");
        EXPECT_EQ(dialogs.dialogs()[0].caption, "Loading ERROR");
        EXPECT_EQ(dialogs.dialogs()[0].icon, platform::Icon::Information);
        EXPECT_EQ(dialogs.dialogs()[0].buttons, platform::Buttons::Ok);
        EXPECT_FALSE(font.ready());
        EXPECT_EQ(textureWidth(font.colourTexture()), c.colourWidth);
        EXPECT_EQ(textureWidth(font.maskTexture()), 0);

        // The failed font still takes an extent and a print call; ABC changes no pixel.
        font.setExtent(800, 600);
        prepareFrame();
        font.print(3, 256, "ABC");
        EXPECT_EQ(changedPixels(0, 240, 200, 50), 0);
    }
}

// A FIFO or a device in a font image's place is refused at once, as a missing image is.
TEST_F(FontSystemTest, FifosAndDevicesAreRefusedWithoutWaiting) {
    const std::string fifo = dir.file("pipe.jpg");
    // Opening a named pipe for reading blocks until a writer appears, and /dev/zero never reaches
    // end of file, so either would hang a loader that read it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        DialogRecorder dialogs;
        // stderr is captured around the construction alone, so the message can be searched for the
        // exact path.
        testing::internal::CaptureStderr();
        FontSystem font(path.c_str(), mask.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(path + ": is not a regular file"), std::string::npos) << err;
        // These raise the same loading dialog as a missing file.
        ASSERT_EQ(dialogs.dialogs().size(), 1u);
        EXPECT_EQ(dialogs.dialogs()[0].text, "FontSystem Error");
        EXPECT_FALSE(font.ready());
    }
}

// Images that exist but aren't the expected size, or aren't JPEG at all, are named on stderr with
// no dialog. A colour image that passed keeps its 256-wide texture when only the mask is refused.
TEST_F(FontSystemTest, ImagesOfAnotherSizeAreRefusedByName) {
    const std::string small = dir.file("small.jpg");
    const std::string large = dir.file("large.jpg");
    const std::string notJpeg = dir.file("text.jpg");
    testing_support::writeSolidJpeg(small, 128, 128, 255, 255, 255);
    testing_support::writeSolidJpeg(large, 512, 256, 0, 0, 0);
    testing_support::writeFile(notJpeg, "this is not a picture");

    struct Case { std::string colourPath, maskPath, named; int colourWidth; };
    // Neither 128 by 128 nor 512 by 256 is accepted; the last two cases pair the good colour image
    // with a bad mask.
    const Case cases[] = {{large, mask, large, 0},
                          {small, mask, small, 0},
                          {colour, large, large, 256},
                          {colour, notJpeg, notJpeg, 256}};
    for (const Case& c : cases) {
        DialogRecorder dialogs;
        testing::internal::CaptureStderr();
        FontSystem font(c.colourPath.c_str(), c.maskPath.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        EXPECT_TRUE(dialogs.dialogs().empty());
        EXPECT_FALSE(font.ready()) << c.named;
        EXPECT_EQ(textureWidth(font.colourTexture()), c.colourWidth) << c.named;
        EXPECT_EQ(textureWidth(font.maskTexture()), 0) << c.named;
    }
}

// The buffer name is kept past the font's scope, so glIsBuffer can show that the destructor
// deleted it.
TEST_F(FontSystemTest, LoadsBothTexturesAndDestructionDeletesTheBuffer) {
    GLuint buffer = 0;
    {
        FontSystem font(colour.c_str(), mask.c_str());
        buffer = font.vertexBuffer();
        ASSERT_NE(buffer, 0u);
        EXPECT_EQ(textureWidth(font.colourTexture()), 256);
        EXPECT_EQ(textureWidth(font.maskTexture()), 256);
        EXPECT_NE(font.colourTexture(), font.maskTexture());
        EXPECT_TRUE(glIsBuffer(buffer));
    }
    EXPECT_FALSE(glIsBuffer(buffer));
}

// Colour and mask that vary within every cell, so that any difference in how the two ways of
// drawing sample, blend or round shows in the picture.
std::array<unsigned char, 3> patternColour(int x, int y) {
    // Each channel is a different linear function of x and y taken modulo 256, so neighbouring
    // pixels differ; for example, (1, 1) gives 20, 3, 12.
    return {static_cast<unsigned char>((x * 7 + y * 13) & 255), static_cast<unsigned char>((x * 3) & 255),
            static_cast<unsigned char>((y * 11 + x) & 255)};
}
std::array<unsigned char, 3> patternMask(int x, int y) {
    // Red falls as x and y rise, green follows y, and blue stays in 128..255; for example, (1, 1)
    // gives 247, 9, 130.
    return {static_cast<unsigned char>(255 - ((x * 5 + y * 3) & 255)), static_cast<unsigned char>((y * 9) & 255),
            static_cast<unsigned char>(128 + ((x + y) & 127))};
}

// Reads the 400 by 120 block from y 200 of the back buffer, which holds the three test prints at y
// 210, 250 and 290. A pack alignment of 1 keeps each row at exactly 1600 bytes.
std::vector<unsigned char> frameRows() {
    std::vector<unsigned char> p(size_t(400) * 120 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 200, 400, 120, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

TEST_F(FontSystemTest, OneDrawAStringPaintsWhatTwoDrawsAGlyphPaint) {
    // Both images are replaced with quality-100 patterns of 256 by 128 before the font loads them.
    writeJpeg(colour, 256, 128, patternColour, 100);
    writeJpeg(mask, 256, 128, patternMask, 100);
    FontSystem font(colour.c_str(), mask.c_str());
    ASSERT_TRUE(font.ready());
    EXPECT_TRUE(font.oneDrawAString()) << "this Mesa blends two colours of one fragment";
    font.setExtent(800, 600);
    // The texture environments the show prints in: the font's own (BLEND), the overlay's
    // (MODULATE), and BLEND with a colour of its own.
    const GLfloat tint[4] = {0.2f, 0.7f, 0.4f, 1};
    const GLfloat none[4] = {0, 0, 0, 0};
    struct Mode { GLint mode; const GLfloat* colour; };
    const Mode modes[] = {{GL_BLEND, none}, {GL_MODULATE, none}, {GL_BLEND, tint}, {GL_REPLACE, none}};
    for (const Mode& m : modes) {
        std::vector<unsigned char> frames[2];
        for (int way = 0; way < 2; ++way) {
            font.useTwoDrawsAGlyph(way == 1);
            prepareFrame();
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, m.mode);
            // Set in every pass, because BLEND mixes the texture with this colour; none leaves it
            // at zero.
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, m.colour);
            // The first two lines run past x 400, so only their left parts are compared; the row
            // of M's ends at 1 + 25 × 14.3 + 22.88 = 381.38.
            font.print(3, 290, "%s", "Overlapping cells: AB~{|}@#Wmw 0123456789");
            font.print(7, 250, "%s", "the quick brown fox jumps over the lazy dog");
            font.print(1, 210, "%s", "MMMMMMMMMMMMMMMMMMMMMMMMMM");
            frames[way] = frameRows();
        }
        // More than 1000 changed pixels shows the text was drawn, so the comparison can't pass on
        // two empty frames.
        EXPECT_EQ(changedPixels(0, 200, 400, 120) > 1000, true) << "the text was drawn (mode " << m.mode << ")";
        size_t differing = 0;
        // Compared byte for byte across all four channels, so any difference in sampling, blending
        // or rounding fails.
        for (size_t i = 0; i < frames[0].size(); ++i) differing += frames[0][i] != frames[1][i];
        EXPECT_EQ(differing, 0u) << "mode " << m.mode;
    }
    // Leaves the environment colour at zero again for later tests.
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, none);
}

}  // namespace
