// Flash faders, skins and layers: the fade state machine, the blend table and the draw paths.
// The skin-file reader (loadSkinFile) lives with the other Z2D readers.
#include "twod/ZYL_2D_Flash.h"

#include "fx/OrthoPass.h"
#include "twod/FaderTiming.h"
#include "platform/Platform.h"
#include "platform/Text.h"

double FlashObject::lastHoldStepMs = -1e12;

namespace {

struct BlendPair {
    bool set;
    GLenum source, dest;
};

// Blend factors by mode, for the flat colour and for the textured (base only) path.
// Modes past the table, and the unset entries, keep whatever blend function is current.
const BlendPair kColourBlend[] = {
    {true, GL_SRC_ALPHA, GL_ONE},
    {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR},
    {true, GL_SRC_ALPHA, GL_DST_COLOR},
    {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {true, GL_SRC_ALPHA, GL_SRC_ALPHA},
    {true, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA},
};
const BlendPair kTextureBlend[] = {
    {true, GL_SRC_ALPHA, GL_ONE},
    {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR},
    {true, GL_SRC_ALPHA, GL_SRC_COLOR},
    {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR},
    {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {true, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_COLOR},
    {true, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR},
};

template <size_t N>
void applyBlend(const BlendPair (&table)[N], unsigned mode) {
    if (mode < N && table[mode].set) glBlendFunc(table[mode].source, table[mode].dest);
}

// Float to int toward zero; NaN and values out of int's range give 0, which set-up refuses.
int toInt(float v) {
    if (!(v > -2147483520.0f && v < 2147483520.0f)) return 0;
    return static_cast<int>(v);
}

bool glContextExists() {
    return platform::mainContext() != nullptr && platform::currentContext() != nullptr;
}

// The state the 2D draw sets up over the 3D picture, in three named steps:
// save what can be saved, set what the draw needs, then restore. The restore puts back the state
// the 3D passes draw with rather than what was there before (lighting, colour material and depth
// on, blending off); fog stays off. Shows are made against these pictures, so they stay as they are.
void beginFlatDrawing(float w, float h) {
    // Save
    glPushAttrib(GL_LIGHTING_BIT);
    // Set: no lighting, fog or depth; an orthographic projection of w x h units.
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    beginOrtho(w, h, -0.2, 0.2);
}

void endFlatDrawing() {
    // Restore
    endOrtho();
    glPopAttrib();
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// A flat colour over the screen, blended by mode.
void drawFlat(const float* rgb, float alpha, unsigned mode, float w, float h) {
    applyBlend(kColourBlend, mode);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor4f(rgb[0], rgb[1], rgb[2], alpha);
    drawQuad(0, 0, w, h);
    glEnable(GL_TEXTURE_2D);
}

// The base picture over the screen, tinted by the colour, blended by mode.
void drawSkin(GLuint base, const float* rgb, float alpha, unsigned mode, float w, float h) {
    applyBlend(kTextureBlend, mode);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, base);
    glColor4f(rgb[0], rgb[1], rgb[2], alpha);
    drawQuad(0, 0, w, h, &kPictureTurned);
}

// The mask multiplies what lies below (black clears it, white keeps it), then the base is added.
void drawMaskedSkin(GLuint mask, GLuint base, float alpha, float w, float h) {
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, mask);
    glColor4f(1, 1, 1, alpha);
    drawQuad(0, 0, w, h, &kPictureTurned);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, base);
    glColor4f(1, 1, 1, alpha);
    drawQuad(0, 0, w, h, &kPictureTurned);
}

}  // namespace

void applySkinTextureBlend(unsigned mode) { applyBlend(kTextureBlend, mode); }

FlashObject::FlashObject() = default;

FlashObject::~FlashObject() {
    // Pixel buffers go with their vectors; texture names only while a context is there to
    // free them (at exit the window, and with it every name, may already be gone).
    if (!glContextExists()) return;
    if (baseTexture_) glDeleteTextures(1, &baseTexture_);
    if (maskTexture_) glDeleteTextures(1, &maskTexture_);
}

void FlashObject::reset(float width, float height) {
    width_ = width;
    height_ = height;
    enabled_ = false;
    falling_ = false;
    finished_ = true;
    hasBase_ = false;
}

void FlashObject::setColour(float r, float g, float b) {
    enabled_ = false;
    falling_ = false;
    finished_ = true;
    colour_[0] = r;
    colour_[1] = g;
    colour_[2] = b;
    alpha_ = 0;
    fadeInStep_ = 0.14f;
    fadeOutStep_ = 0.14f;
}

void FlashObject::setName(const char* text) { platform::copyCut(name_, sizeof name_, text); }
void FlashObject::setSceneName(const char* text) { platform::copyCut(sceneName_, sizeof sceneName_, text); }
void FlashObject::setCameraName(const char* text) { platform::copyCut(cameraName_, sizeof cameraName_, text); }

void FlashObject::setRect(float x, float y, float width, float height) {
    width_ = width;
    height_ = height;
    // The viewport takes x and y in their own places: the layer covers the given rectangle.
    if (isLayer_) target_.setViewport(x, y, width, height);
}

void FlashObject::start() {
    if (enabled_) return;
    staysOn_ = false;
    holding_ = true;
    finished_ = false;
    alpha_ = 0;
    enabled_ = true;
}

void FlashObject::startToStay() {
    start();
    staysOn_ = true;
}

void FlashObject::clear() {
    staysOn_ = false;
    alpha_ = 0;
    finished_ = false;
    falling_ = false;
    enabled_ = false;
}

FaderSettings FlashObject::settings() const {
    return {fadeInStep_, fadeOutStep_, maxAlpha_, blendMode_, target_.passSettings()};
}

void FlashObject::restoreSettings(const FaderSettings& s) {
    clear();
    finished_ = true;
    holding_ = false;
    holdCounter_ = 0;
    holdInterval_ = 0;
    fadeInStep_ = s.fadeInStep;
    fadeOutStep_ = s.fadeOutStep;
    maxAlpha_ = s.maxAlpha;
    blendMode_ = s.blendMode;
    if (!isLayer_) return;
    target_.setPassSettings(s.pass);
    sceneName_[0] = '\0';
    cameraName_[0] = '\0';
    layerOn_ = false;
    target_.setEnabled(false);
    target_.clearImage();
}

void FlashObject::updateAt(double showMs) {
    if (finished_) return;
    if (falling_) {
        // Up and staying: the shared hold clock is not touched either.
        if (staysOn_) return;
        if (!holding_) {
            alpha_ -= fadeOutStep_;
        } else {
            // One hold step per interval, timed by a clock all objects share.
            if (showMs - lastHoldStepMs >= double(holdInterval_)) {
                lastHoldStepMs = showMs;
                holdCounter_ -= HOLD_STEP;
            }
            if (holdCounter_ < 0) holding_ = false;
        }
    } else {
        alpha_ += fadeInStep_;
    }
    if (alpha_ >= maxAlpha_) falling_ = true;
    if (alpha_ <= 0) {
        alpha_ = 0;
        finished_ = true;
        falling_ = false;
        enabled_ = false;
    }
}

bool FlashObject::render() {
    if (!enabled_ && !(driven_ && !isLayer_)) return false;
    if (isLayer_) {
        if (!layerReady()) return false;
        target_.makeMainCurrent();
        target_.draw();
        return true;
    }
    const float alpha = driven_ ? drivenAlpha_ : alpha_;
    if (alpha > 0) {
        beginFlatDrawing(width_, height_);
        if (hasMask_)
            drawMaskedSkin(maskTexture_, baseTexture_, alpha, width_, height_);
        else if (hasBase_)
            drawSkin(baseTexture_, colour_, alpha, blendMode_, width_, height_);
        else
            drawFlat(colour_, alpha, blendMode_, width_, height_);
        endFlatDrawing();
    }
    return enabled_;
}

void FlashObject::setupLayer(int, float xres, float yres, float screenWidth, float screenHeight,
                             unsigned blendA, unsigned blendB, unsigned blendC, unsigned blendD,
                             float blur, float strength) {
    // release frees the old surface and texture, so a reload does not leak them.
    target_.release();
    layerOn_ = false;
    isLayer_ = true;
    target_.setup(toInt(xres), toInt(yres), toInt(screenWidth), toInt(screenHeight));
    target_.setBlendIndices(blendA, blendB, blendC, blendD);
    target_.setFade(blur, strength);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    target_.setEnabled(false);
}

bool FlashObject::layerReady() const {
    // A target whose surface could not be made is never ready, enabled or not.
    return isLayer_ && target_.isEnabled() && target_.created() && sceneName_[0] != '\0' &&
           cameraName_[0] != '\0';
}

bool FlashObject::beginLayer() {
    if (!layerReady()) return false;
    target_.beginCapture();
    return true;
}

void FlashObject::endLayer() {
    if (!layerReady()) return;
    target_.endCapture();
    target_.makeMainCurrent();
}

void FlashObject::toggleLayer() {
    layerOn_ = !layerOn_;
    target_.setEnabled(layerOn_);
}
