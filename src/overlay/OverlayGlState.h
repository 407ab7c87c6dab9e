// The GL state the overlay draws with, kept apart from the show's: the constructor saves what
// the overlay changes and sets a flat, blended window-pixel space; the destructor puts back what
// it saved, so the show's next frame finds the state as it left it.
#pragma once

#include <GL/gl.h>

namespace overlay {

class OverlayGlState {
public:
    OverlayGlState(int windowWidth, int windowHeight);
    ~OverlayGlState();
    OverlayGlState(const OverlayGlState&) = delete;
    OverlayGlState& operator=(const OverlayGlState&) = delete;

    // Flat blended quads (panels, bars): the font's text leaves blending off and depth test on.
    static void flatBlended();

    static constexpr int kCapabilities = 13;

private:
    void save();
    void set(int windowWidth, int windowHeight);
    void restore();

    GLboolean enabled_[kCapabilities] = {};
    GLint blendSrc_ = 0, blendDst_ = 0;
    GLint matrixMode_ = 0;
    GLfloat projection_[16] = {}, modelview_[16] = {}, texture_[16] = {};
    GLint viewport_[4] = {};
    GLboolean colourMask_[4] = {};
    GLfloat colour_[4] = {};
    GLint listBase_ = 0;
    GLint boundTexture_ = 0;
    GLint texEnvMode_ = 0;
    GLint polygonMode_[2] = {};
};

}  // namespace overlay
