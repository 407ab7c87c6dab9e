// The set-up every pass of a render target shares: the current matrix pushed, an orthographic
// projection of w x h units over the given viewport, and an identity model-view.
#pragma once

#include <GL/gl.h>

inline void beginOrthoPass(double w, double h, double zNear, double zFar, GLint x, GLint y,
                           GLsizei viewportWidth, GLsizei viewportHeight) {
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, zNear, zFar);
    glViewport(x, y, viewportWidth, viewportHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
