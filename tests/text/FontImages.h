// Font images made by the tests: 256 x 128 sheets whose cells are solid, so that every glyph
// draws a full 16 x 16 cell and its position can be read back pixel by pixel.
#pragma once

#include <GL/gl.h>

#include <string>

#include "support/TestSupport.h"

namespace text_test {

// Colour sheet: A, B and C (columns 1, 2, 3) draw three grey levels, every other glyph black.
constexpr int kLevelA = 250, kLevelB = 170, kLevelC = 110;
// A glyph that draws nothing, away from the dark columns: NEAREST sampling exactly on a cell's
// edge may pick the neighbour's texel.
constexpr char kBlankChar = '(';
void writeColumnColour(const std::string& path);
// Mask sheet: black under A, B and C, white elsewhere: blank characters leave the frame as is.
void writeColumnMask(const std::string& path);
// A colour/mask pair where every cell is white (colour) and black (mask).
void writeWhiteColour(const std::string& path);
void writeBlackMask(const std::string& path);

// Prepares the window for a text test: clears to mid grey and sets the texture mode that the
// show's texture loaders leave behind.
void prepareFrame();
constexpr int kGrey = 64;

// Pixels in the rectangle that differ from the grey background by more than JPEG noise.
int changedPixels(int x, int y, int w, int h);

// Whether a pixel is within `tol` of an RGB colour.
bool near(int x, int y, int r, int g, int b, int tol = 16);

// Width of level 0 of a texture, 0 when no image was uploaded.
int textureWidth(GLuint texture);

}  // namespace text_test
