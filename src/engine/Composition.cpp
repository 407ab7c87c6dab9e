// One frame of the show: the 3D scene straight to the window or through the layers, the glow
// pass, the skins and flashes in their ranges, and the greetings on top.
#include <GL/gl.h>

#include <algorithm>

#include "engine/ZYL_DemoEngine.h"
#include "scene3d/zylEngine.h"

namespace {

// Which skins each mode draws, as [from, to). Skins 0, 16 and 31-33 have no place in the
// direct mode and 32-33 none at all: stored shows place their skins by these ranges.
struct SkinRange {
    uint8_t from, to;
};
constexpr SkinRange UNDER_SCENE = {1, 16};    // direct mode, before the 3D scene (with the flashes)
constexpr SkinRange OVER_SCENE = {17, 31};    // direct mode, after it
constexpr SkinRange OVER_LAYERS = {0, 32};    // layered mode, over the layers (with the flashes)
constexpr int DRAWN_FLASHES = 10;

// The glow capture draws with a plain state whatever the scene engine left behind.
void plainStateForGlow() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
}

}  // namespace

void DemoEngine::render(const FrameTime& now) {
    // What the shader layers hear at this frame's time, made only for a layer that hears it; the
    // analysis (a second decoder) is kept only while the show has such a layer.
    if (shaderLayers.hearsMusicNow()) spectrum.update(now.showSeconds, music);
    else if (!shaderLayers.readsMusic()) spectrum.release();
    applyTracks(now);   // every driving track at the frame's row, before anything is drawn
    const int layersInUse = std::min(std::max(layerCount, 0), LAYER_COUNT);
    // The scene engine's clocks follow the show time (a module's seconds of sound, not its
    // order): they are brought to this frame's time before anything is drawn, so the picture
    // shows the scene at the show's time (the updates after each draw then have nothing left to do).
    sceneEngineAt(now.showSeconds);

    if (renderToTexture) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < layersInUse; ++i) {
            FlashObject& layer = layers[i];
            if (!layer.beginLayer()) continue;
            zylEnableScene(layer.sceneName());
            zylSetActiveCamera(layer.cameraName());
            zylDefineViewRect(0, 0, layer.layerWidth(), layer.layerHeight(), 1.0f);
            zylRender(0);
            zylUpdate();
            layer.endLayer();
        }
    } else {
        for (int i = 0; i < layersInUse; ++i) layers[i].setLayerEnabled(false);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The glow pass draws only into its layer: when the layer is not ready there is nowhere
        // to draw, and the pass is skipped.
        FlashObject& glow = layers[GLOW_LAYER];
        if (glowOn && glow.layerReady()) {
            plainStateForGlow();
            glow.beginLayer();
            zylDefineViewRect(0, 0, glow.layerWidth(), glow.layerHeight(), 1.3f);
            zylEnableScene(glow.sceneName());
            zylSetActiveCamera(glow.cameraName());
            zylRender(1);
            glow.endLayer();
            glDepthMask(GL_TRUE);
        }
        zylDefineViewRect(0, viewY, screenWidth, viewHeight, 1.3f);
        drawObjects2D(UNDER_SCENE.from, UNDER_SCENE.to);
        zylRender(0);
        zylUpdate();
    }

    if (renderToTexture) {
        for (int i = 0; i < layersInUse; ++i) layers[i].render();
        drawObjects2D(OVER_LAYERS.from, OVER_LAYERS.to);
    } else {
        if (glowOn && layers[GLOW_LAYER].layerReady()) {
            layers[GLOW_LAYER].setRect(0, 0, screenWidth, viewHeight);
            layers[GLOW_LAYER].render();
        }
        drawObjects2D(OVER_SCENE.from, OVER_SCENE.to);
        drawKeyedSkins();
    }
    scroller.draw();
    shaderLayers.drawPost({now, spectrum, tracks});
}

void DemoEngine::drawObjects2D(uint8_t from, uint8_t to) {
    const bool direct = !renderToTexture;
    // Shader layers lie over the 3D scene, in z order with the skins of the pass after it; those
    // of a z outside the pass's range come before or after its skins.
    const bool shadersHere = !direct || from >= OVER_SCENE.from;
    const shaders::FrameInputs in{frameTime(), spectrum, tracks};
    if (shadersHere) shaderLayers.draw(-1000000, from, in);
    for (int i = from; i < to && i < SKIN_COUNT; ++i) {
        // In the direct mode a skin a key started is drawn over the scene instead (drawKeyedSkins).
        const bool drawnLater = direct && skinKeyed[i] && (i < OVER_SCENE.from || i >= OVER_SCENE.to);
        // A skin a track drives is drawn at the track's alpha whether its fader is on or not.
        if (!drawnLater) {
            if (skinOn[i])
                skinOn[i] = skins[i].render();
            else if (skins[i].driven())
                skins[i].render();
        }
        if (shadersHere) shaderLayers.draw(i, i + 1, in);
    }
    if (shadersHere) shaderLayers.draw(to, 1000000, in);
    // A flash's render result is not kept: it stays on after fading out, and draws nothing.
    if (from < 16)
        for (int i = 0; i < DRAWN_FLASHES; ++i)
            if (flashOn[i] || flashes[i].driven()) flashes[i].render();
}

void DemoEngine::drawKeyedSkins() {
    // Skins started by a key lie outside the direct mode's over-the-scene range in the shipped
    // key table; a person pressing the key must still see them, whatever the scene's background.
    for (int i = 0; i < SKIN_COUNT; ++i) {
        if (i >= OVER_SCENE.from && i < OVER_SCENE.to) continue;
        if (skinKeyed[i] && skinOn[i]) skinOn[i] = skins[i].render();
        if (!skinOn[i]) skinKeyed[i] = false;
    }
}
