// A bitmap font from two 256 x 128 JPEG images (colour and mask) for the 95 printable ASCII
// codes; prints printf-formatted text in an orthographic space of window pixels.
//
// A glyph darkens the frame by its mask, then adds its colour; the next glyph's cell overlaps
// it and is laid over the result. A string's glyph quads go into one vertex buffer (made with the
// font), and where the driver has dual-source blending the whole string is one draw that does
// both steps per glyph, in order; elsewhere each glyph is two draws from the same buffer. The
// pictures are the same.
#pragma once

#include <GL/gl.h>

#include "text/GlyphProgram.h"
#include "twod/JpegReader.h"

class FontSystem {
public:
    FontSystem(const char* colourPath, const char* maskPath);
    virtual ~FontSystem();

    void setExtent(int width, int height);
    void print(int x, int y, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 4, 5)))
#endif
        ;

    // Both images loaded and the buffer made: print draws.
    bool ready() const { return vertexBuffer_ != 0; }
    GLuint vertexBuffer() const { return vertexBuffer_; }
    // Whether a string is drawn in one draw (the driver blends two colours of one fragment).
    bool oneDrawAString() const { return program_.name != 0; }
    // Two draws a glyph even where one a string would do (to compare the two).
    void useTwoDrawsAGlyph(bool on) { twoDrawsAGlyph_ = on; }
    // How much of the text shows (a track's greetings.alpha), 0 to 1: below 1 each glyph darkens
    // and adds that share (two draws a glyph).
    void setAlpha(float alpha) { alpha_ = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha); }
    float alpha() const { return alpha_; }
    GLuint colourTexture() const { return colourTexture_; }
    GLuint maskTexture() const { return maskTexture_; }
    float extentWidth() const { return extentWidth_; }
    float extentHeight() const { return extentHeight_; }

private:
    void drawGlyphs(int count);
    bool drawInOne(int count);

    GLuint colourTexture_ = 0;
    GLuint maskTexture_ = 0;
    float extentWidth_ = 0;
    float extentHeight_ = 0;
    GLuint vertexBuffer_ = 0;
    glyph_program::Program program_;
    bool twoDrawsAGlyph_ = false;
    float alpha_ = 1;
    JpegReader reader_;
    static constexpr int kTextMax = 256;
    float quads_[kTextMax * 16] = {};   // x, y, s, t of four corners a glyph
};
