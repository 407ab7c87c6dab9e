// One frame of the show: the 3D scene straight to the window or through the layers, the glow
// pass, the skins and flashes in their ranges, and the greetings on top.
#include <GL/gl.h>

#include <algorithm>

#include "engine/ZYL_DemoEngine.h"
#include "scene3d/zylEngine.h"

void DemoEngine::render() {
    const int layersInUse = std::min(std::max(layerCount, 0), LAYER_COUNT);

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
        if (glowOn) {
            FlashObject& glow = layers[GLOW_LAYER];
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            glDisable(GL_COLOR_MATERIAL);
            glDisable(GL_LIGHTING);
            glDisable(GL_FOG);
            glDisable(GL_DEPTH_TEST);
            glow.beginLayer();
            zylDefineViewRect(0, 0, glow.layerWidth(), glow.layerHeight(), 1.3f);
            zylEnableScene(glow.sceneName());
            zylSetActiveCamera(glow.cameraName());
            zylRender(1);
            glow.endLayer();
            glDepthMask(GL_TRUE);
        }
        zylDefineViewRect(0, viewY, screenWidth, viewHeight, 1.3f);
        drawObjects2D(1, 16);
        zylRender(0);
        zylUpdate();
    }

    if (renderToTexture) {
        for (int i = 0; i < layersInUse; ++i) layers[i].render();
        drawObjects2D(0, 32);
    } else {
        if (glowOn) {
            layers[GLOW_LAYER].setRect(0, 0, screenWidth, viewHeight);
            layers[GLOW_LAYER].render();
        }
        drawObjects2D(17, 31);
    }
    scroller.draw();
}

void DemoEngine::drawObjects2D(uint8_t from, uint8_t to) {
    for (int i = from; i < to && i < SKIN_COUNT; ++i)
        if (skinOn[i]) skinOn[i] = skins[i].render();
    if (from < 16)
        for (int i = 0; i < 10; ++i)
            if (flashOn[i]) flashes[i].render();
}
