// What every 2D pass shares: an orthographic projection of w x h units with an identity
// model-view, and rectangles drawn with texture coordinates given per corner.
#pragma once

#include <GL/gl.h>

// Whether a pass puts the projection back when it ends. The fixed passes over the picture
// replace it (every 3D pass loads its own); text drawn in between restores it.
enum class Projection { Replace, Restore };

// Pushes the model-view matrix (and the projection, to restore it) and loads the orthographic
// projection and an identity model-view. endOrtho undoes the pushes; the model-view is current
// after both.
inline void beginOrtho(double w, double h, double zNear, double zFar,
                       Projection projection = Projection::Replace) {
    glMatrixMode(GL_PROJECTION);
    if (projection == Projection::Restore) glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

inline void endOrtho(Projection projection = Projection::Replace) {
    if (projection == Projection::Restore) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    glPopMatrix();
}

// The same, over the given viewport: the passes of a render target.
inline void beginOrthoPass(double w, double h, double zNear, double zFar, GLint x, GLint y,
                           GLsizei viewportWidth, GLsizei viewportHeight) {
    beginOrtho(w, h, zNear, zFar);
    glViewport(x, y, viewportWidth, viewportHeight);
}

// Texture coordinates at a rectangle's corners, in the order lower-left, lower-right,
// upper-right, upper-left (as the rectangle lies on the screen).
struct QuadTexCoords {
    float st[4][2];
};

// The texture's first row at the bottom: a captured frame, as it was captured.
constexpr QuadTexCoords kTextureUpright = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
// A picture uploaded top row first, as an image viewer shows it.
constexpr QuadTexCoords kPictureUpright = {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
// A picture uploaded top row first, turned half a turn: how skins have always been drawn.
constexpr QuadTexCoords kPictureTurned = {{{1, 0}, {0, 0}, {0, 1}, {1, 1}}};

// The part s0..s1, t0..t1 of a texture, its first row at the bottom.
constexpr QuadTexCoords textureRect(float s0, float t0, float s1, float t1) {
    return {{{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}}};
}

// The four corners of the rectangle x0..x1, y0..y1 with their texture coordinates (none for a
// flat rectangle), for use between glBegin(GL_QUADS) and glEnd.
inline void quadVertices(float x0, float y0, float x1, float y1, const QuadTexCoords* tex = nullptr) {
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        if (tex) glTexCoord2f(tex->st[i][0], tex->st[i][1]);
        glVertex2f(corners[i][0], corners[i][1]);
    }
}

// One rectangle on its own.
inline void drawQuad(float x0, float y0, float x1, float y1, const QuadTexCoords* tex = nullptr) {
    glBegin(GL_QUADS);
    quadVertices(x0, y0, x1, y1, tex);
    glEnd();
}
