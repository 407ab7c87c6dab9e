// One class for the three kinds of 2D object composited over the 3D picture: flat-coloured
// flash faders, textured skins (base, or base with a mask) and render-to-texture layers.
#pragma once

#include <GL/gl.h>
#include <vector>

#include "fx/RenderTarget.h"
#include "twod/JpegReader.h"

constexpr int FLASH_NAME_MAX = 11;   // characters, without the terminator
constexpr int SCENE_NAME_MAX = 11;
constexpr int CAMERA_NAME_MAX = 31;

// What events and keys change on an object, kept to put it back as the script made it.
struct FaderSettings {
    float fadeInStep, fadeOutStep, maxAlpha;
    unsigned char blendMode;
    RenderTarget::PassSettings pass;
};

// Sets the blend function a textured skin of blend mode `mode` draws with (modes past the table
// keep the current one): shader layers are blended as skins are.
void applySkinTextureBlend(unsigned mode);

class FlashObject {
public:
    FlashObject();
    virtual ~FlashObject();

    // Configuration
    void reset(float width, float height);
    void setColour(float r, float g, float b);
    void setFadeInStep(float step) { fadeInStep_ = step; }
    void setFadeOutStep(float step) { fadeOutStep_ = step; }
    void setName(const char* text);          // longer names are cut to FLASH_NAME_MAX
    const char* name() const { return name_; }
    void setBlendMode(int n) { blendMode_ = static_cast<unsigned char>(n & 0xFF); }
    void setMaxAlpha(float a) { maxAlpha_ = a; }
    void setHold(float counter, float intervalMs) { holdCounter_ = counter; holdInterval_ = intervalMs; }
    void setRect(float x, float y, float width, float height);
    void loadSkinFile(const char* path);     // Z2D skin file reader

    FaderSettings settings() const;
    // Back to the script's settings, off, with no scene or camera and an empty layer picture.
    void restoreSettings(const FaderSettings& s);

    // Running
    void start();
    // Starts it (or keeps it on) to stay at its full alpha until cleared: no hold, no fade-out.
    void startToStay();
    void clear();
    // One paced step at a show time in milliseconds: the hold counts the show's time, so it
    // stands while the show does and a jump's replay counts it as a run does.
    void updateAt(double showMs);
    bool render();
    // A track drives the alpha: drawn by render at that alpha (0 draws nothing) whatever the
    // fader does, until undriven; render still answers whether the fader is on.
    void drive(float alpha) { driven_ = true; drivenAlpha_ = alpha; }
    void undrive() { driven_ = false; }
    bool driven() const { return driven_; }

    // Layers
    void setupLayer(int z, float xres, float yres, float screenWidth, float screenHeight,
                    unsigned blendA, unsigned blendB, unsigned blendC, unsigned blendD,
                    float blur, float strength);
    bool beginLayer();
    void endLayer();
    void setSceneName(const char* text);     // cut to SCENE_NAME_MAX
    const char* sceneName() const { return sceneName_; }
    void setCameraName(const char* text);    // cut to CAMERA_NAME_MAX
    const char* cameraName() const { return cameraName_; }
    float layerWidth() const { return float(target_.textureWidth()); }
    float layerHeight() const { return float(target_.textureHeight()); }
    void setLayerEnabled(bool on) { target_.setEnabled(on); }
    void toggleLayer();
    bool layerReady() const;
    RenderTarget& renderTarget() { return target_; }
    const RenderTarget& renderTarget() const { return target_; }

    // Read-outs
    float alpha() const { return alpha_; }
    float maxAlpha() const { return maxAlpha_; }
    unsigned char blendMode() const { return blendMode_; }
    float fadeInStep() const { return fadeInStep_; }
    float fadeOutStep() const { return fadeOutStep_; }
    float holdCounter() const { return holdCounter_; }
    float holdInterval() const { return holdInterval_; }
    bool holding() const { return holding_; }
    bool staysOn() const { return staysOn_; }
    bool enabled() const { return enabled_; }
    bool falling() const { return falling_; }
    bool finished() const { return finished_; }
    bool isLayer() const { return isLayer_; }
    bool layerOn() const { return layerOn_; }
    bool hasBase() const { return hasBase_; }
    bool hasMask() const { return hasMask_; }
    const float* colour() const { return colour_; }
    float width() const { return width_; }
    float height() const { return height_; }
    GLuint baseTexture() const { return baseTexture_; }
    GLuint maskTexture() const { return maskTexture_; }

    // Show time (ms) of the last hold step, shared by every object. "Long ago" at start (and
    // after a jump), so the first hold step is taken on the first falling update.
    static double lastHoldStepMs;

private:
    float maxAlpha_ = 1.0f;
    unsigned char blendMode_ = 0;
    char name_[FLASH_NAME_MAX + 1] = {};
    bool isLayer_ = false;
    bool layerOn_ = false;
    char sceneName_[SCENE_NAME_MAX + 1] = {};
    char cameraName_[CAMERA_NAME_MAX + 1] = {};
    float holdInterval_ = 0;
    bool holding_ = false;
    bool staysOn_ = false;
    float holdCounter_ = 0;
    RenderTarget target_;
    GLuint baseTexture_ = 0;
    GLuint maskTexture_ = 0;
    JpegReader reader_;
    std::vector<unsigned char> basePixels_;
    std::vector<unsigned char> maskPixels_;
    bool hasBase_ = false;
    bool hasMask_ = false;
    bool enabled_ = false;
    float fadeInStep_ = 0;
    float fadeOutStep_ = 0;
    bool falling_ = false;
    bool finished_ = true;
    float colour_[3] = {0, 0, 0};
    float alpha_ = 0;
    bool driven_ = false;
    float drivenAlpha_ = 0;
    float width_ = 0;
    float height_ = 0;
};
