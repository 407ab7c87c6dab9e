/*
 * Reads back a fixed set of fixed-function GL values into a GlSnapshot, compares and prints them,
 * and moves them away from or back to defaults. The test calls setUnusualState, then take, runs a
 * drawing, calls take again and compares, then passes the texture setUnusualState returned to
 * resetState. All of these act on the current context.
 */
#include "GlSnapshot.h"

namespace overlay_test {

namespace {
// Order matches the enabled array's indices; take and resetState both walk this list.
constexpr GLenum kCaps[8] = {GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_LIGHTING,
                             GL_CULL_FACE, GL_FOG, GL_ALPHA_TEST, GL_SCISSOR_TEST};
}

GlSnapshot GlSnapshot::take() {
    GlSnapshot s{};
    for (int i = 0; i < 8; ++i) s.enabled[i] = glIsEnabled(kCaps[i]);
    glGetIntegerv(GL_BLEND_SRC, &s.blend[0]);
    glGetIntegerv(GL_BLEND_DST, &s.blend[1]);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
    glGetFloatv(GL_TEXTURE_MATRIX, s.texture.data());
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
    glGetIntegerv(GL_LIST_BASE, &s.listBase);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.boundTexture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.texEnvMode);
    return s;
}

// Exact comparison, floats and matrices included, so any change to a matrix element counts.
bool GlSnapshot::operator==(const GlSnapshot& o) const {
    return enabled == o.enabled && blend == o.blend && matrixMode == o.matrixMode &&
           projection == o.projection && modelview == o.modelview && texture == o.texture &&
           viewport == o.viewport && colour == o.colour && listBase == o.listBase &&
           boundTexture == o.boundTexture && texEnvMode == o.texEnvMode;
}

// Prints a few telling elements rather than whole matrices. After setUnusualState, projection[0]
// is 2 / (5 - -3) = 0.25, projection[12] is -(5 + -3) / 8 = -0.25, modelview[12] is 3 and
// texture[0] is 2.
std::ostream& operator<<(std::ostream& out, const GlSnapshot& s) {
    out << "enabled";
    for (GLboolean e : s.enabled) out << ' ' << int(e);
    out << " blend " << s.blend[0] << '/' << s.blend[1] << " mode " << s.matrixMode
        << " projection[0,12] " << s.projection[0] << ',' << s.projection[12] << " modelview[12] "
        << s.modelview[12] << " texture[0] " << s.texture[0] << " viewport " << s.viewport[0]
        << ',' << s.viewport[1] << ',' << s.viewport[2] << ',' << s.viewport[3] << " colour "
        << s.colour[0] << ',' << s.colour[3] << " list base " << s.listBase << " texture "
        << s.boundTexture << " env " << s.texEnvMode;
    return out;
}

// Alpha test and scissor are left as found; the matrix mode ends at GL_PROJECTION.
GLuint setUnusualState() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_FOG);
    glViewport(10, 20, 300, 200);
    glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
    glListBase(7);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(2, 2, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, 4, 5);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 5, -2, 7, -1, 1);
    return texture;
}

// Deletes the texture first; in GL, deleting the bound texture sets the binding back to zero. The
// identity loop leaves GL_MODELVIEW as the current matrix mode.
void resetState(GLuint texture) {
    glDeleteTextures(1, &texture);
    for (GLenum cap : kCaps) glDisable(cap);
    glBlendFunc(GL_ONE, GL_ZERO);
    glViewport(0, 0, 800, 600);
    glColor4f(1, 1, 1, 1);
    glListBase(0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
}

}  // namespace overlay_test
