// The shipped show on a clock of frames, off screen, for the frame benchmarks: the same start-up
// and the same per-frame steps as the show's main loop, but the music time advances by exactly
// one frame per step, so two runs render the same frames.
#pragma once

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Startup.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "sound/AudioBackend.h"

namespace headless {

inline double clockMs = 0;
inline double frameClock() { return clockMs; }

// Events played during the current frame, for the report ("name@time; name@time").
inline char eventsOfFrame[512] = "";
inline void noteEvent(const char* name, float musicTime) {
    const size_t used = std::strlen(eventsOfFrame);
    if (used + 2 >= sizeof eventsOfFrame) return;
    std::snprintf(eventsOfFrame + used, sizeof eventsOfFrame - used, "%s%s@%.2f", used ? "; " : "",
                  name ? name : "?", double(musicTime));
}

// Starts the show from the current folder (a staged show), as the program does, or without
// the warm-up drawing after loading (to measure what it saves). False when it cannot.
inline bool start(int width, int height, bool warmUp = true) {
    setenv("DEMO_DIALOGS", "stderr", 0);
    platform::useOffscreenWindows();
    platform::setClockSource(frameClock);
    audio::forceSilent(true);
    audio::setClock(frameClock);
    DemoEngine& e = engine();
    e.loadProjectHeader("demotest.xml");
    if (!platform::openWindow("bench", width, height, 32, false)) return false;
    platform::setVsync(false);
    showLoadingScreen();
    e.initialise(float(width), float(height), 32);
    e.setLoop(false);
    e.render(e.frameTime());
    platform::swapBuffers();
    e.loadEffectList("demotest.xml");
    if (warmUp) e.warmUpDrawing();
    e.startMusic(0);
    e.tickRate = SHOW_TICK_RATE;
    e.onEventPlayed = noteEvent;
    return true;
}

// One frame at `ms` on the frame clock: the main loop's render, events, swap and updates.
// glFinish makes the frame's whole cost land inside it. Sets `done` at the music's end.
inline void frame(double ms, bool& done) {
    eventsOfFrame[0] = '\0';
    clockMs = ms;
    const FrameTime now = engine().clockNow(ms);   // the frame's one time
    renderStep(now);
    platform::swapBuffers();
    pacedTicksUntil(now, done);
    glFinish();
}

inline void stop() {
    engine().shutdown();
    platform::closeWindow();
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
