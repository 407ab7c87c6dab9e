// A layer's off-screen surface: a framebuffer object in the capture context that every target
// shares (sharing names with the window's), the one texture its image is copied into every
// frame, and the settings of the persistence fade and radial trail passes.
#pragma once

#include <vector>

#include <GL/gl.h>

class RenderTarget {
public:
    RenderTarget();
    virtual ~RenderTarget();

    void setup(int width, int height, int viewportWidth, int viewportHeight);
    void release();

    void beginCapture();
    void endCapture();
    void makeMainCurrent();
    void draw();

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void setViewport(float x, float y, float width, float height);
    int textureWidth() const { return textureWidth_; }
    int textureHeight() const { return textureHeight_; }

    // Pass settings
    void setBlendIndices(unsigned a, unsigned b, unsigned c, unsigned d);
    void setFade(float blur, float strength);
    void setRadialTrail(float alphaFrom, float alphaTo, int passes, float ignored);
    void setRadialEnabled(bool on) { radialEnabled_ = on; }

    // What events and keys change, kept to put a layer back as the script made it.
    struct PassSettings {
        float opacity, fadeAlpha;
        unsigned fadeSourceIndex, fadeDestIndex;
        bool radialEnabled;
        int radialPasses;
        float radialStep, radialDecay;
    };
    PassSettings passSettings() const;
    void setPassSettings(const PassSettings& s);
    // Empties the picture and the trails it keeps (in the target's own context; the window's
    // context is current again afterwards).
    void clearImage() { fillImage(0); }
    // The picture and its trails set to one grey `level` (0 black, 1 white), alpha too.
    void fillImage(float level);
    // Whether a frame has drawn into the picture since it was last filled.
    bool drawnSinceFill() const { return drawnSinceFill_; }
    // The picture as its next frame finds it (RGBA, rows from the bottom), added to `out`.
    void appendImage(std::vector<unsigned char>& out) const;

    // The share of its colour a pixel keeps through one frame's fade (0: none, 1: all of it).
    float keptShare() const;
    // Whether the fade takes the picture to black (it keeps some, not all): it then also takes an
    // 8-bit level off each frame, so it gets there.
    bool fadesOut() const;
    // Frames after which anything drawn has faded to black: 0 when nothing is kept, `most` when
    // the picture is kept for good.
    int fadeFrames(int most) const;

    // Read-outs
    bool created() const { return created_; }
    GLuint texture() const { return texture_; }
    float opacity() const { return opacity_; }
    float fadeAlpha() const { return fadeAlpha_; }
    unsigned fadeSourceIndex() const { return fadeSourceIndex_; }
    unsigned fadeDestIndex() const { return fadeDestIndex_; }
    bool radialEnabled() const { return radialEnabled_; }
    int radialPasses() const { return radialPasses_; }
    float radialStep() const { return radialStep_; }
    float radialDecay() const { return radialDecay_; }
    int viewportX() const { return viewportX_; }
    int viewportY() const { return viewportY_; }
    int viewportWidth() const { return viewportWidth_; }
    int viewportHeight() const { return viewportHeight_; }

    // Where entry points are looked up (tests substitute one that lacks some).
    using ProcLoader = void* (*)(const char* name);
    static void setProcLoader(ProcLoader loader);

private:
    void resetPassSettings();
    bool createSurface();          // context, framebuffer and texture; false on failure
    void runPersistenceFade();     // the passes, in the target's own context
    void runRadialTrail();
    bool active() const { return enabled_ && created_; }

    bool enabled_ = false;
    bool created_ = false;
    void* mainContext_ = nullptr;
    void* context_ = nullptr;   // the capture context (the platform's, shared by every target)
    GLuint framebuffer_ = 0;    // names of the target's context
    GLuint colourBuffer_ = 0;
    GLuint depthBuffer_ = 0;
    GLuint texture_ = 0;        // shared with the window's context
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int viewportX_ = 0, viewportY_ = 0, viewportWidth_ = 0, viewportHeight_ = 0;
    float opacity_ = 0.6f;
    bool drawnSinceFill_ = false;
    GLenum sourceFactors_[9] = {};
    GLenum destFactors_[8] = {};
    unsigned fadeSourceIndex_ = 4;
    unsigned fadeDestIndex_ = 4;
    float fadeAlpha_ = 0.03f;
    bool radialEnabled_ = false;
    int radialPasses_ = 12;
    float radialStep_ = 0.02f;
    float radialDecay_ = 0.075f;
};
