// The program that draws a whole string in one draw: each glyph's fragment carries its colour
// and its mask, and dual-source blending does "frame times mask, plus colour" per glyph, in the
// order of the quads, as the two draws a glyph did.
#pragma once

#include <GL/gl.h>

namespace glyph_program {

struct Program {
    GLuint name = 0;   // 0 where the driver lacks dual-source blending or GLSL 1.30
    GLint mode = -1, envColour = -1;
};

// Needs a current context. Without a program, glyphs are drawn two draws each.
Program make();

// Makes the program current with the texture environment of unit 0 as it stands: false (and
// no program current) for a mode it does not reproduce; the caller then draws glyph by glyph.
bool use(const Program& program);

}  // namespace glyph_program
