/*
 * Shields the show's GL state from the overlay: save reads each value the overlay may change, set
 * switches to a flat blended window-pixel space, and restore writes the saved values back, the
 * matrix mode last. One capability table drives all three, index by index.
 */
#include "overlay/OverlayGlState.h"

namespace overlay {

namespace {

// Every switch the overlay sets, and how it wants it. The font turns texturing on by itself.
struct Capability {
    GLenum cap;
    bool on;
};
// Its 13 entries must line up with OverlayGlState::kCapabilities and enabled_'s indices; set
// writes the on column, restore the saved flags.
constexpr Capability kOverlayCapabilities[OverlayGlState::kCapabilities] = {
    {GL_BLEND, true},          {GL_DEPTH_TEST, false},    {GL_LIGHTING, false},
    {GL_COLOR_MATERIAL, false}, {GL_FOG, false},          {GL_CULL_FACE, false},
    {GL_ALPHA_TEST, false},    {GL_SCISSOR_TEST, false},  {GL_STENCIL_TEST, false},
    {GL_TEXTURE_GEN_S, false}, {GL_TEXTURE_GEN_T, false}, {GL_TEXTURE_1D, false},
    {GL_TEXTURE_2D, false},
};

void setCapability(GLenum cap, bool on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

void loadMatrix(GLenum mode, const GLfloat* m) {
    glMatrixMode(mode);
    glLoadMatrixf(m);
}

}  // namespace

OverlayGlState::OverlayGlState(int windowWidth, int windowHeight) {
    save();
    set(windowWidth, windowHeight);
}

OverlayGlState::~OverlayGlState() { restore(); }

void OverlayGlState::save() {
    for (int i = 0; i < kCapabilities; ++i) enabled_[i] = glIsEnabled(kOverlayCapabilities[i].cap);
    glGetIntegerv(GL_BLEND_SRC, &blendSrc_);
    glGetIntegerv(GL_BLEND_DST, &blendDst_);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode_);
    glGetFloatv(GL_PROJECTION_MATRIX, projection_);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview_);
    glGetFloatv(GL_TEXTURE_MATRIX, texture_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask_);
    glGetFloatv(GL_CURRENT_COLOR, colour_);
    glGetIntegerv(GL_LIST_BASE, &listBase_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture_);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &texEnvMode_);
    // GL_POLYGON_MODE yields two values, the front mode then the back mode, kept in that order for
    // restore.
    glGetIntegerv(GL_POLYGON_MODE, polygonMode_);
}

void OverlayGlState::set(int windowWidth, int windowHeight) {
    for (const Capability& c : kOverlayCapabilities) setCapability(c.cap, c.on);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The font's lists multiply its images by white: the texture's own colour, whatever mode the
    // show's loaders left.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glViewport(0, 0, windowWidth, windowHeight);
    // An identity texture matrix keeps the font's texture coordinates as they are; the ortho
    // projection puts (0,0) at the window's bottom-left with y up, one unit a pixel.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, windowWidth, 0, windowHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void OverlayGlState::restore() {
    for (int i = 0; i < kCapabilities; ++i)
        setCapability(kOverlayCapabilities[i].cap, enabled_[i] == GL_TRUE);
    glBlendFunc(GLenum(blendSrc_), GLenum(blendDst_));
    glColorMask(colourMask_[0], colourMask_[1], colourMask_[2], colourMask_[3]);
    // Front and back are put back separately, since one call for both would lose a difference
    // between them.
    glPolygonMode(GL_FRONT, GLenum(polygonMode_[0]));
    glPolygonMode(GL_BACK, GLenum(polygonMode_[1]));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, texEnvMode_);
    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture_));
    glListBase(GLuint(listBase_));
    glColor4fv(colour_);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    // loadMatrix leaves the matrix mode on the last matrix it loaded, so the show's own mode is
    // set only after all three.
    loadMatrix(GL_TEXTURE, texture_);
    loadMatrix(GL_PROJECTION, projection_);
    loadMatrix(GL_MODELVIEW, modelview_);
    glMatrixMode(GLenum(matrixMode_));
}

void OverlayGlState::flatBlended() {
    // Every value changed here is among those save reads, so an OverlayGlState alive around the
    // call puts them back.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace overlay
