// The GL state the overlay promises to leave alone, read back for comparison; and a state that
// differs from the overlay's in every one of those values.
#pragma once

#include <GL/gl.h>

#include <array>
#include <ostream>

namespace overlay_test {

struct GlSnapshot {
    std::array<GLboolean, 8> enabled;  // blend, depth, texture 2D, lighting, cull, fog, alpha, scissor
    std::array<GLint, 2> blend;
    GLint matrixMode;
    std::array<GLfloat, 16> projection, modelview, texture;
    std::array<GLint, 4> viewport;
    std::array<GLfloat, 4> colour;
    GLint listBase, boundTexture, texEnvMode;

    static GlSnapshot take();
    bool operator==(const GlSnapshot& o) const;
};
std::ostream& operator<<(std::ostream& out, const GlSnapshot& s);

// Sets an unusual state (and a texture of its own bound); returns that texture.
GLuint setUnusualState();
// Back to what the other tests expect: the window's viewport, identity matrices, blending off.
void resetState(GLuint texture);

}  // namespace overlay_test
