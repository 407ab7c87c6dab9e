// Drawing everything once before the show starts, so that no frame pays for a first use.
#include <GL/gl.h>
#include <malloc.h>

#include <cstring>

#include "engine/ZYL_DemoEngine.h"
#include "scene3d/zylEngine.h"
#include "text/FontSystem.h"

namespace {

constexpr int SCENES_MAX = 64;
constexpr float WARM_SIZE = 8;   // pixels a side: the states matter, not the picture

// The scenes the timeline switches to, each once.
int timelineScenes(const EventList& events, const char* (&names)[SCENES_MAX]) {
    int count = 0;
    for (int i = 0; i < events.count() && count < SCENES_MAX; ++i) {
        const Event& record = events.record(i);
        if (!record.is3D || zylGetThingType(record.name) != ZYL_THING_SCENE) continue;
        bool seen = false;
        for (int k = 0; k < count && !seen; ++k) seen = std::strcmp(names[k], record.name) == 0;
        if (!seen) names[count++] = record.name;
    }
    return count;
}

}  // namespace

void DemoEngine::warmUpDrawing() {
    const char* scenes[SCENES_MAX];
    const int sceneCount = timelineScenes(events, scenes);
    // -1: the window's own context; then every layer that has a surface. The layers share one
    // context and one kind of framebuffer, so what the driver makes for a scene's states in one
    // layer serves them all: the scenes are drawn in the first layer (the picture) and in the
    // glow layer (the glow pass), and the other layers only run their own passes.
    bool layerPictureWarm = false;
    // What loading freed (decoded pictures, the importer's answers, the script's copies) goes
    // back to the system before the driver's compiles take their own share: the show's peak.
    malloc_trim(0);
    for (int l = -1; l < LAYER_COUNT; ++l) {
        RenderTarget* target = l < 0 ? nullptr : &layers[l].renderTarget();
        if (target && !target->created()) continue;
        const bool glowPass = l == GLOW_LAYER;
        const bool drawScenes = !target || glowPass || !layerPictureWarm;
        if (target && !glowPass) layerPictureWarm = true;
        const bool wasEnabled = target && target->isEnabled();
        if (target) {
            target->setEnabled(true);
            target->beginCapture();
        }
        for (int s = 0; drawScenes && s < sceneCount; ++s) {
            zylDefineViewRect(0, 0, WARM_SIZE, WARM_SIZE, 1.0f);
            zylEnableScene(scenes[s]);
            zylRender(glowPass ? 1 : 0);
        }
        if (target) {
            target->endCapture();
            target->makeMainCurrent();
            target->draw();
            target->clearImage();
            target->setEnabled(wasEnabled);
        }
    }
    // The greetings' first glyph: its program is made ready for the first line, too.
    if (FontSystem* font = scroller.font()) font->print(0, 0, "%s", "A");
    zylDefineViewRect(0, viewY, screenWidth, viewHeight, 1.3f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
