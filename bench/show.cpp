// Frames per second of the shipped show, section by section, headless.
//
//   cmake --build build/release --target bench_show stage
//   cd build/release/show && xvfb-run -a -s "-screen 0 1024x768x24" ../bench_show
//
// Runs the show's own start-up steps from the current folder (a staged show) and plays it once
// through, exactly as the main loop does (render, events, swap, paced tick), counting frames in
// each section of the timeline by music time. Takes as long as the music (about two minutes).
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "app/Startup.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"

namespace {

struct Section {
    const char* name;
    float from;
    long frames = 0;
    double ms = 0;
};

}  // namespace

int main() {
    setenv("DEMO_DIALOGS", "stderr", 0);
    DemoEngine& e = engine();
    e.loadProjectHeader("demotest.xml");
    if (!platform::openWindow("bench", 800, 600, 32, false)) return 1;
    showLoadingScreen();
    e.initialise(800, 600, 32);
    e.setLoop(false);
    e.render(e.frameTime());
    e.loadEffectList("demotest.xml");
    e.startMusic(0);
    e.tickRate = 90;

    Section sections[] = {{"intro: tree, logo, glow", 0},          {"build: tunnel, knot, glow", 15.36f},
                          {"main: fountain in a trail layer", 30.72f}, {"main: cubes, crystal, glow", 46.08f},
                          {"break: card, bubbles in a layer", 61.44f}, {"main 2: disco, helix, glow", 76.8f},
                          {"main 2: rings, warp in a layer", 92.16f},  {"outro: fireworks, fade", 107.52f}};
    const int count = int(sizeof sections / sizeof sections[0]);
    bool done = false;
    long total = 0;
    const double start = platform::tickMs();
    double last = start;
    while (!done) {
        bool quit = false;
        int code = 0;
        while (platform::pumpMessage(quit, code)) {
        }
        const float t = e.music.musicTime();
        const FrameTime frame = e.clockNow(platform::tickMs());
        renderStep(frame);
        platform::swapBuffers();
        pacedTicksUntil(frame, done);
        const double now = platform::tickMs();
        int s = count - 1;
        while (s > 0 && t < sections[s].from) --s;
        sections[s].frames++;
        sections[s].ms += now - last;
        last = now;
        ++total;
        if (now - start > 200000) break;  // no music end in sight: stop anyway
    }
    glFinish();
    std::printf("%-34s %8s\n", "section (from music time)", "fps");
    for (const Section& s : sections)
        std::printf("%-34s %8.1f   (%.2f s)\n", s.name, s.ms > 0 ? s.frames * 1000.0 / s.ms : 0.0, s.from);
    std::printf("%-34s %8.1f\n", "whole show", total * 1000.0 / (platform::tickMs() - start));
    e.shutdown();
    platform::closeWindow();
    return 0;
}
