// The two passes a render target runs in its own context: the persistence fade that leaves
// decaying trails, and the radial streak around the picture's centre. Both leave behind the
// state the scene engine draws with; none of it reaches the window's context.
#include "fx/RenderTarget.h"
#include "fx/OrthoPass.h"

#include <algorithm>
#include <cmath>

namespace {

const GLenum kSourceFactors[9] = {
    GL_ZERO, GL_ONE, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
};
const GLenum kDestFactors[8] = {
    GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
};

// The radial pass always works on this square at the surface's lower-left corner.
constexpr float kRadialArea = 512.0f;
constexpr float kRadialFirstAlpha = 0.3f;
// Past about 25 quads the inset crosses the middle; a script asking for thousands would only
// cost time, so the count is capped well above anything useful.
constexpr int kMaxRadialPasses = 64;
// An alpha that rounds to 0 in an 8-bit surface: 0.3 - 4 x 0.075 lands a hair above 0 in floats.
constexpr float kSpentAlpha = 0.5f / 255.0f;

// The fade also takes this much off every colour each frame (an 8-bit level): a share of a small
// value rounds back to the value itself, so without it a trail would stop a few levels above
// black and stay there, remembered without end.
constexpr float kFadeFloor = 1.0f / 255.0f;

}  // namespace

float RenderTarget::keptShare() const {
    // The fade quad's colour is black: what is left of a pixel's colour is its destination factor.
    switch (destFactors_[fadeDestIndex_]) {
        case GL_ZERO:
        case GL_SRC_COLOR: return 0;
        case GL_SRC_ALPHA: return fadeAlpha_;
        case GL_ONE_MINUS_SRC_ALPHA: return 1 - fadeAlpha_;
        default: return 1;   // kept whole (or by the picture's own alpha, at most whole)
    }
}

bool RenderTarget::fadesOut() const {
    const float kept = keptShare();
    return kept > 0 && kept < 1;
}

int RenderTarget::fadeFrames(int most) const {
    const float kept = keptShare();
    if (!(kept > 0)) return 0;
    if (!fadesOut()) return most;
    // White, faded frame by frame as the passes do (rounded up: no surface keeps more), until black.
    int value = 255, frames = 0;
    while (value > 0 && frames < most) {
        value = std::max(0, int(std::ceil(float(value) * kept)) - 1);
        ++frames;
    }
    return frames;
}

void RenderTarget::resetPassSettings() {
    for (int i = 0; i < 9; ++i) sourceFactors_[i] = kSourceFactors[i];
    for (int i = 0; i < 8; ++i) destFactors_[i] = kDestFactors[i];
    fadeSourceIndex_ = 4;
    fadeDestIndex_ = 4;
    fadeAlpha_ = 0.03f;
    radialEnabled_ = false;
    radialPasses_ = 12;
    radialStep_ = 0.02f;
    radialDecay_ = 0.075f;
}

// Only c and d choose; the moduli keep the last entry of each table out of reach.
void RenderTarget::setBlendIndices(unsigned, unsigned, unsigned c, unsigned d) {
    fadeSourceIndex_ = c % 8;
    fadeDestIndex_ = d % 7;
}

void RenderTarget::setFade(float blur, float strength) {
    fadeAlpha_ = 1.0f - blur;
    opacity_ = strength;
}

void RenderTarget::setRadialTrail(float alphaFrom, float alphaTo, int passes, float) {
    radialPasses_ = passes;
    radialStep_ = 0.02f;
    // With no quads the decay is never used; avoid dividing by zero for it.
    radialDecay_ = passes != 0 ? (alphaFrom - alphaTo) / float(passes) : 0.0f;
}

void RenderTarget::runPersistenceFade() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);

    // The whole surface, as the scene draws into all of it: a part left out (a window smaller
    // than the layer) would keep what was drawn there for good.
    const float w = float(textureWidth_), h = float(textureHeight_);
    beginOrthoPass(w, h, -1, 1, 0, 0, textureWidth_, textureHeight_);

    glBlendFunc(sourceFactors_[fadeSourceIndex_], destFactors_[fadeDestIndex_]);
    glEnable(GL_BLEND);
    glColor4f(0, 0, 0, fadeAlpha_);
    glDisable(GL_TEXTURE_2D);
    drawQuad(0, 0, w, h);
    if (fadesOut()) {   // the colours only: the picture's alpha is the layer's own
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        glBlendFunc(GL_ONE, GL_ONE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glColor4f(kFadeFloor, kFadeFloor, kFadeFloor, 0);
        drawQuad(0, 0, w, h);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlendEquation(GL_FUNC_ADD);
    }

    endOrtho();
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
}

void RenderTarget::runRadialTrail() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);

    beginOrthoPass(kRadialArea, kRadialArea, -1, 1, 0, 0, GLsizei(kRadialArea), GLsizei(kRadialArea));

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA);

    // Each quad stretches a smaller middle part of the last capture over the whole area. A quad
    // whose alpha has run out adds nothing, so it is not drawn (under this blend function it
    // would still add its squared colour).
    float alpha = kRadialFirstAlpha;
    float inset = 0.0f;
    glBegin(GL_QUADS);
    const int passes = radialPasses_ < kMaxRadialPasses ? radialPasses_ : kMaxRadialPasses;
    for (int k = 0; k < passes; ++k) {
        const bool spent = alpha < kSpentAlpha;
        if (spent && radialDecay_ >= 0.0f) break;  // every later quad is spent too
        if (!spent) {
            const float lo = inset, hi = 1.0f - inset;
            const QuadTexCoords middle = textureRect(lo, lo, hi, hi);
            glColor4f(0.5f, 0.5f, 0.5f, alpha);
            quadVertices(0, 0, kRadialArea, kRadialArea, &middle);
        }
        inset += radialStep_;
        alpha -= radialDecay_;
    }
    glEnd();

    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glDepthMask(GL_TRUE);
    endOrtho();
}
