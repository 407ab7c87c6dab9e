// Carries out at most one due event per frame.
#include <cstring>

#include "engine/ScriptFile.h"
#include "engine/ZYL_DemoEngine.h"
#include "scene3d/zylEngine.h"

namespace {

// Truncation toward zero that stays defined for any value a script can carry.
int truncated(float v) {
    if (!(v > -1e6f)) return v != v ? 0 : -1000000;
    if (v > 1e6f) return 1000000;
    return int(v);
}

// First object among objects[0 .. count-1] with exactly this name, or -1.
int findByName(const FlashObject* objects, int count, const char* name) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(objects[i].name(), name) == 0) return i;
    return -1;
}

// Hold of a fader started by an event: its length in seconds, stepped every second, or twice
// in its length when it is shorter than a second.
void holdFor(FlashObject& f, float length) {
    const float interval = length < 1.0f ? length * 1000.0f / 2.0f : 1000.0f;
    f.setHold(length, interval);
}

void configureFader(FlashObject& f, const float* p, float length) {
    if (p[0] != PARAM_UNSET) {
        if (p[0] != 0.0f && p[1] != 0.0f) {
            f.setFadeInStep(p[0]);
            f.setFadeOutStep(p[1]);
        }
        if (p[2] != PARAM_UNSET) f.setBlendMode(truncated(p[2]));
        if (p[3] != PARAM_UNSET) f.setMaxAlpha(p[3]);
    }
    holdFor(f, length);
    f.start();
}

}  // namespace

void DemoEngine::playEvents() {
    if (!playActions) return;
    const float now = music.positionSeconds();
    if (!events.nextDue(now)) return;

    float p[EVENT_PARAMS];
    events.currentParams(p);
    const char* name = events.currentName();
    const uint8_t cls = events.currentClass();

    if (events.currentIs3D()) {
        const int type = zylGetThingType(name);
        if (cls == FX3D_FPS) {
            zylDefineThingFPS(name, p[3]);
        } else if (type == ZYL_THING_SCENE) {
            script::copyCut(lastScene, sizeof lastScene, name);
            layers[GLOW_LAYER].setSceneName(name);
            zylEnableScene(name);
        } else if (type == ZYL_THING_CAMERA) {
            script::copyCut(lastCamera, sizeof lastCamera, name);
            layers[GLOW_LAYER].setCameraName(name);
            zylSetActiveCamera(name);
            if (cls == FX3D_HITCAM) zylEnableCameraHit();
        } else if (type == ZYL_THING_EMITTER) {
            emitterOn = !emitterOn;
            zylEnableEmitter(name, emitterOn ? 1 : 0);
        } else if (type == ZYL_THING_ANIM_REGION) {
            zylEnableAnimRegion(name);
        }
        events.markHandled();
        return;
    }

    switch (cls) {
        case FX_FLASH: {
            const int i = findByName(flashes, 6, name);
            if (i >= 0) {
                configureFader(flashes[i], p, events.currentLength());
                flashOn[i] = true;
            }
            break;
        }
        case FX_SKIN: {
            const int i = findByName(skins, 31, name);
            if (i >= 0) {
                configureFader(skins[i], p, events.currentLength());
                skinOn[i] = true;
            }
            break;
        }
        case FX_LAYER: {
            const int i = findByName(layers, 6, name);
            if (i >= 0) {
                FlashObject& l = layers[i];
                renderToTexture = !renderToTexture;
                l.setCameraName(lastCamera);
                l.setSceneName(lastScene);
                if (p[0] != PARAM_UNSET && p[0] != 0.0f && p[1] != 0.0f) l.renderTarget().setFade(p[0], p[1]);
                if (p[2] != PARAM_UNSET && p[2] != 0.0f) l.setBlendMode(truncated(p[2]));
                if (p[3] != PARAM_UNSET && p[3] != 0.0f) l.setMaxAlpha(p[3]);
                l.toggleLayer();
                l.start();
                currentLayer = uint8_t(i);
            }
            break;
        }
        case FX_GLOW: {
            FlashObject& glow = layers[GLOW_LAYER];
            glow.setCameraName(lastCamera);
            glow.setSceneName(lastScene);
            glow.toggleLayer();
            glow.start();
            if (p[0] != PARAM_UNSET) glow.renderTarget().setFade(p[0], p[1]);
            glowOn = !glowOn;
            break;
        }
        case FX_RADIAL: {
            const int i = findByName(layers, 6, name);
            if (i >= 0) {
                FlashObject& l = layers[i];
                l.setCameraName(lastCamera);
                l.setSceneName(lastScene);
                if (p[0] != PARAM_UNSET) l.renderTarget().setRadialTrail(p[0], p[1], truncated(p[2]), p[3]);
                currentLayer = uint8_t(i);
            }
            break;
        }
        case FX_R2TXT:
            renderToTexture = !renderToTexture;
            break;
        default:
            break;
    }
    events.markHandled();
}
