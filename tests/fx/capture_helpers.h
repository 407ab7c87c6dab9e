// Small drawing and read-back helpers for render-target tests: paint a known rectangle into a
// capture, read a texel of a target's texture from the window's context.
#pragma once

#include <GL/gl.h>

#include <array>
#include <vector>

#include "fx/RenderTarget.h"

namespace fx_test {

// Paints an opaque-blended-off rectangle in target pixels, whatever the capture left enabled.
inline void paintRect(const RenderTarget& t, float x0, float y0, float x1, float y1,
                      float r, float g, float b, float a = 1.0f) {
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glViewport(0, 0, t.textureWidth(), t.textureHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, t.textureWidth(), 0, t.textureHeight(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

inline void paintAll(const RenderTarget& t, float r, float g, float b, float a = 1.0f) {
    paintRect(t, 0, 0, float(t.textureWidth()), float(t.textureHeight()), r, g, b, a);
}

// One texel (RGBA, 0-255) of the target's texture, read in the current (window's) context.
inline std::array<int, 4> readTexel(const RenderTarget& t, int x, int y) {
    std::vector<unsigned char> image(size_t(t.textureWidth()) * size_t(t.textureHeight()) * 4);
    glBindTexture(GL_TEXTURE_2D, t.texture());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    const size_t at = (size_t(y) * size_t(t.textureWidth()) + size_t(x)) * 4;
    return {image[at], image[at + 1], image[at + 2], image[at + 3]};
}

// One full capture: fade, an optional painter, copy, back to the window.
template <typename Painter>
void capture(RenderTarget& t, Painter paint) {
    t.beginCapture();
    paint();
    t.endCapture();
    t.makeMainCurrent();
}
inline void captureNothing(RenderTarget& t) {
    capture(t, [] {});
}

}  // namespace fx_test

#define EXPECT_RGB_NEAR(px, r, g, b, tol)       \
    do {                                        \
        const auto p_ = (px);                   \
        EXPECT_NEAR(p_[0], (r), (tol)) << "red";   \
        EXPECT_NEAR(p_[1], (g), (tol)) << "green"; \
        EXPECT_NEAR(p_[2], (b), (tol)) << "blue";  \
    } while (0)
