// Frames per second of the shipped show, section by section, headless.
//
//   cmake --build build/release --target bench_show stage
//   cd build/release/show && xvfb-run -a -s "-screen 0 1024x768x24" ../bench_show
//
// Runs the program's own start-up from the current folder (a staged show) in a fixed window and
// plays it once through by the program's own frame, counting frames in each section of the
// timeline by music time. Takes as long as the music (about two minutes).
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include <memory>

#include "app/Options.h"
#include "app/Program.h"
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
    Options options;
    options.script = "demotest.xml";   // the staged show's, not held to the built-in byte sum
    options.english = 0;
    options.vsync = false;
    const auto program = std::make_unique<Program>();
    if (program->start(options, 0, Screen::FixedWindow) != Program::STARTED) return 1;
    DemoEngine& e = program->engine;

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
        done = !program->frame(FrameEnd::Shown);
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
    program->stop();
    return 0;
}
