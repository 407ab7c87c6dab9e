// The shipped show on a clock of frames, off screen, for the frame benchmarks: the program's own
// start-up and frame, but the music time advances by exactly one frame per step, so two runs
// render the same frames.
#pragma once

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/Options.h"
#include "app/Program.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "sound/AudioBackend.h"

namespace headless {

inline double clockMs = 0;
inline double frameClock() { return clockMs; }

// Events played during the current frame, for the report ("name@time; name@time").
inline char eventsOfFrame[512] = "";
inline void noteEvent(void*, const char* name, float musicTime) {
    const size_t used = std::strlen(eventsOfFrame);
    if (used + 2 >= sizeof eventsOfFrame) return;
    std::snprintf(eventsOfFrame + used, sizeof eventsOfFrame - used, "%s%s@%.2f", used ? "; " : "",
                  name ? name : "?", double(musicTime));
}

// The program, started by its own start-up and run by its own frame.
inline std::unique_ptr<Program> program;
inline DemoEngine& engine() { return program->engine; }

// Starts the show from the current folder (a staged show) as the program starts a capture, or
// with the live show's warm-up (the first scenes, then a step a frame), or without the warm-up
// drawing after loading (to measure what it saves). False when it cannot.
inline bool start(int width, int height, WarmUp warmUp = WarmUp::AllBefore) {
    setenv("DEMO_DIALOGS", "stderr", 0);
    platform::useOffscreenWindows();
    platform::setClockSource(frameClock);
    audio::forceSilent(true);
    audio::setClock(frameClock);
    Options options;
    options.script = "demotest.xml";   // the staged show's, not held to the built-in byte sum
    options.width = width;
    options.height = height;
    options.english = 0;
    options.vsync = false;
    program = std::make_unique<Program>();
    program->warmUp = warmUp;
    if (program->start(options, 0, Screen::FixedWindow) != Program::STARTED) return false;
    program->engine.onEventPlayed = noteEvent;
    return true;
}

// One frame at `ms` on the frame clock: the program's own frame (paced updates, render, events,
// swap, keys). glFinish makes the frame's whole cost land inside it. Sets `done` at the music's end.
inline void frame(double ms, bool& done) {
    eventsOfFrame[0] = '\0';
    clockMs = ms;
    if (!program->frame(FrameEnd::Shown)) done = true;
    glFinish();
}

inline void stop() {
    program->stop();
    program.reset();
}

// The sections of the shipped show's timeline, by music time.
struct Section {
    const char* name;
    float from;
};
inline constexpr Section SECTIONS[] = {
    {"intro: tree, logo, glow", 0},         {"build: tunnel, knot, glow", 15.36f},
    {"main: fountain in a trail layer", 30.72f}, {"main: cubes, crystal, glow", 46.08f},
    {"break: card, bubbles in a layer", 61.44f}, {"main 2: disco, helix, glow", 76.8f},
    {"main 2: rings, warp in a layer", 92.16f},  {"outro: fireworks, fade", 107.52f}};
inline constexpr int SECTION_COUNT = int(sizeof SECTIONS / sizeof SECTIONS[0]);
inline int sectionAt(float t) {
    int s = SECTION_COUNT - 1;
    while (s > 0 && t < SECTIONS[s].from) --s;
    return s;
}

}  // namespace headless
