// The warm-up drawing that a live show spreads over its first frames: what is still to draw, in
// the order the show needs it, one step a frame.
#pragma once

#include <cstdint>

#include "fx/RenderTarget.h"
#include "timeline/ZYL_Events.h"

struct WarmUpQueue {
    static constexpr int SCENES_MAX = 64;
    static constexpr int STEPS_MAX = SCENES_MAX * 3 + 64;

    // What a step draws. The layers' steps draw in `spare`, a small surface of the layers' kind in
    // their shared context, so that no layer's image or trail is touched.
    enum class Step : uint8_t {
        WindowScene,   // a scene in the window's context (or the canvas)
        LayerPasses,   // a layer's own passes with its settings, no scene
        LayerScene,    // a scene as a layer's picture
        GlowScene,     // a scene's glow pass
    };
    struct Planned {
        Step step;
        uint8_t index;   // the scene (in `scenes`) or the layer
    };

    char scenes[SCENES_MAX][EVENT_NAME_MAX + 1] = {};
    int sceneCount = 0;
    Planned steps[STEPS_MAX] = {};
    int count = 0;
    int next = 0;
    RenderTarget spare;

    bool pending() const { return next < count; }
    void add(Step step, int index) {
        if (count < STEPS_MAX) steps[count++] = {step, uint8_t(index)};
    }
    void clear() {
        sceneCount = count = next = 0;
        spare.release();
    }
};
