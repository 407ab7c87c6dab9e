// Drawing everything once before it is shown, so that no frame pays for a first use: all of it
// before the first frame (a capture, the tests), or, live, what the first seconds show before
// the first frame and the rest one step a frame, ahead of its use.
#include <GL/gl.h>
#include <malloc.h>

#include <cstring>

#include "engine/ZYL_DemoEngine.h"
#include "scene3d/zylEngine.h"
#include "text/FontSystem.h"

namespace {

constexpr int SCENES_MAX = WarmUpQueue::SCENES_MAX;
constexpr float WARM_SIZE = 8;   // pixels a side: the states matter, not the picture
constexpr int FIRST_SCENES = 2;  // live, before the first frame: the scene at the start and the next

using SceneNames = const char* [SCENES_MAX];

bool listed(const char* const* names, int count, const char* name) {
    for (int k = 0; k < count; ++k)
        if (std::strcmp(names[k], name) == 0) return true;
    return false;
}

bool isScene(const Event& record) { return record.is3D && zylGetThingType(record.name) == ZYL_THING_SCENE; }

// The scenes the timeline switches to, each once, in the list's order.
int timelineScenes(const EventList& events, SceneNames& names) {
    int count = 0;
    for (int i = 0; i < events.count() && count < SCENES_MAX; ++i) {
        const Event& record = events.record(i);
        if (isScene(record) && !listed(names, count, record.name)) names[count++] = record.name;
    }
    return count;
}

// The same scenes in the order a show started at `from` reaches them: the one on screen at the
// start (the last switched to at or before it; else `selected`, the scene engine's own first),
// then by the time of their next switch after it, then those only switched to before it (the
// loop brings them round).
int scenesInShowOrder(const EventList& events, float from, const char* selected, SceneNames& names) {
    int count = 0;
    int onScreen = -1;
    for (int i = 0; i < events.count(); ++i) {
        const Event& record = events.record(i);
        if (isScene(record) && record.start <= from && (onScreen < 0 || record.start >= events.record(onScreen).start))
            onScreen = i;
    }
    if (onScreen >= 0)
        names[count++] = events.record(onScreen).name;
    else if (selected && *selected)
        names[count++] = selected;
    for (int wrapped = 0; wrapped < 2; ++wrapped) {
        for (;;) {   // the earliest switch (of this side of `from`) to a scene not listed yet
            int earliest = -1;
            for (int i = 0; i < events.count(); ++i) {
                const Event& record = events.record(i);
                if (!isScene(record) || (record.start > from) == (wrapped == 1) || listed(names, count, record.name))
                    continue;
                if (earliest < 0 || record.start < events.record(earliest).start) earliest = i;
            }
            if (earliest < 0 || count == SCENES_MAX) break;
            names[count++] = events.record(earliest).name;
        }
    }
    return count;
}

// One scene drawn small into whatever framebuffer is bound: glow pass or picture.
void drawSmall(const char* scene, bool glowPass) {
    zylDefineViewRect(0, 0, WARM_SIZE, WARM_SIZE, 1.0f);
    zylEnableScene(scene);
    zylRender(glowPass ? 1 : 0);
}

// Every GL state a draw may change, kept and given back (the frame after draws as if the step
// had never been).
void keepState() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    for (GLenum m : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPushMatrix();
    }
}
void restoreState() {
    for (GLenum m : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPopMatrix();
    }
    glPopClientAttrib();
    glPopAttrib();
}

}  // namespace

// The scenes drawn everywhere they will be drawn; then every layer's own passes once.
static void warmScenes(DemoEngine& d, const char* const* scenes, int sceneCount) {
    // -1: the window's own context; then every layer that has a surface. The layers share one
    // context and one kind of framebuffer, so what the driver makes for a scene's states in one
    // layer serves them all: the scenes are drawn in the first layer (the picture) and in the
    // glow layer (the glow pass), and the other layers only run their own passes.
    bool layerPictureWarm = false;
    for (int l = -1; l < LAYER_COUNT; ++l) {
        RenderTarget* target = l < 0 ? nullptr : &d.layers[l].renderTarget();
        if (target && !target->created()) continue;
        const bool glowPass = l == GLOW_LAYER;
        const bool drawScenes = !target || glowPass || !layerPictureWarm;
        if (target && !glowPass) layerPictureWarm = true;
        const bool wasEnabled = target && target->isEnabled();
        if (target) {
            target->setEnabled(true);
            target->beginCapture();
        }
        for (int s = 0; drawScenes && s < sceneCount; ++s) drawSmall(scenes[s], glowPass);
        if (target) {
            target->endCapture();
            target->makeMainCurrent();
            target->draw();
            target->clearImage();
            target->setEnabled(wasEnabled);
        }
    }
    // The greetings' first glyph: its program is made ready for the first line, too.
    if (FontSystem* font = d.scroller.font()) font->print(0, 0, "%s", "A");
    zylDefineViewRect(0, d.viewY, d.screenWidth, d.viewHeight, 1.3f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void DemoEngine::warmUpDrawing() {
    SceneNames scenes;
    const int sceneCount = timelineScenes(events, scenes);
    // What loading freed (decoded pictures, the importer's answers, the script's copies) goes
    // back to the system before the driver's compiles take their own share: the show's peak.
    malloc_trim(0);
    warmScenes(*this, scenes, sceneCount);
}

void DemoEngine::warmUpFirstScenes() {
    using Step = WarmUpQueue::Step;
    WarmUpQueue& q = warmUpQueue;
    q.clear();
    if (!zylSceneInUse) {   // the selected scene could not be given back between frames
        warmUpDrawing();
        return;
    }
    SceneNames scenes;
    q.sceneCount = scenesInShowOrder(events, startTime, zylSceneInUse(), scenes);
    for (int s = 0; s < q.sceneCount; ++s) std::strcpy(q.scenes[s], scenes[s]);
    malloc_trim(0);
    // Now: the first scenes in the window's context, and the greetings' first glyph.
    const int first = q.sceneCount < FIRST_SCENES ? q.sceneCount : FIRST_SCENES;
    for (int s = 0; s < first; ++s) drawSmall(scenes[s], false);
    if (FontSystem* font = scroller.font()) font->print(0, 0, "%s", "A");
    zylDefineViewRect(0, viewY, screenWidth, viewHeight, 1.3f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Later: the other scenes there; then, when the show has layers, their passes and every
    // scene as a layer's picture and as the glow pass (the first frames draw neither).
    for (int s = first; s < q.sceneCount; ++s) q.add(Step::WindowScene, s);
    bool layered = false;
    for (int l = 0; l < LAYER_COUNT; ++l)
        if (layers[l].renderTarget().created()) {
            layered = true;
            q.add(Step::LayerPasses, l);
        }
    if (!layered) return;
    for (int s = 0; s < q.sceneCount; ++s) {
        q.add(Step::LayerScene, s);
        q.add(Step::GlowScene, s);
    }
    q.spare.setup(int(WARM_SIZE), int(WARM_SIZE), int(WARM_SIZE), int(WARM_SIZE));
}

void DemoEngine::warmUpStep() {
    using Step = WarmUpQueue::Step;
    WarmUpQueue& q = warmUpQueue;
    if (!q.pending()) return;
    const WarmUpQueue::Planned planned = q.steps[q.next++];
    const bool inLayer = planned.step != Step::WindowScene;
    if (!inLayer || q.spare.created()) {
        char selected[64] = "";
        std::strncat(selected, zylSceneInUse ? zylSceneInUse() : "", sizeof selected - 1);
        if (inLayer) {
            if (planned.step == Step::LayerPasses)
                q.spare.setPassSettings(layers[planned.index].renderTarget().passSettings());
            q.spare.setEnabled(true);
            q.spare.beginCapture();
        }
        keepState();
        if (planned.step != Step::LayerPasses) drawSmall(q.scenes[planned.index], planned.step == Step::GlowScene);
        restoreState();
        if (inLayer) {
            q.spare.endCapture();
            q.spare.makeMainCurrent();
            keepState();
            if (planned.step == Step::LayerPasses) q.spare.draw();   // into what the next frame clears
            restoreState();
            q.spare.setEnabled(false);
        }
        if (*selected) zylEnableScene(selected);
        zylDefineViewRect(0, viewY, screenWidth, viewHeight, 1.3f);
    }
    if (!q.pending()) q.spare.release();
}
