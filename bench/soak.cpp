// Soak: the shipped show on a short looping tune for many loops, with F9 (reload) and Home
// (restart) pressed through the key state between them, headless on a clock of frames. Prints
// resident memory, live GL objects (textures, display lists, buffers, framebuffers, renderbuffers), open
// files and threads after the first loop and at the end: every figure should stay flat.
//
//   cmake --build build/release --target bench_soak stage
//   cd build/release/show && xvfb-run -a -s "-screen 0 1024x768x24" ../bench_soak [loops=100] [presses=1000]
//
// Writes soak.xml (the show's script naming a 3-second tune) and music/soak.wav beside the show.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <dirent.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ProcStatus.h"
#include "app/Options.h"
#include "app/Program.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/HeapTuning.h"
#include "platform/Platform.h"
#include "sound/AudioBackend.h"

namespace {

constexpr double FRAME_MS = 100;   // ten frames a second of show time: the soak is about state, not pictures
constexpr int TUNE_SECONDS = 3, RATE = 44100;

// The show's clock: frame by frame, and inside a key's action every reading is a quarter second
// later, so Home's one-second black pause passes in a few readings.
double clockMs = 0, stepPerReading = 0;
double soakClock() { return clockMs += stepPerReading; }

void writeTune(const char* path) {
    const uint32_t frames = TUNE_SECONDS * RATE, bytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4); u32(36 + bytes); out.write("WAVEfmt ", 8); u32(16); u16(1); u16(2);
    u32(RATE); u32(RATE * 4); u16(4); u16(16); out.write("data", 4); u32(bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto s = int16_t(3000 * std::sin(2 * 3.14159265 * 220 * i / RATE));
        u16(uint16_t(s));
        u16(uint16_t(s));
    }
}

bool writeScript(const char* path) {
    std::ifstream in("demotest.xml");
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t at = s.find("music=\"");
    if (at == std::string::npos) return false;
    const size_t end = s.find('"', at + 7);
    s.replace(at, end + 1 - at, "music=\"music/soak.wav\"");
    std::ofstream(path) << s;
    return true;
}

int entries(const char* folder) {
    int n = 0;
    if (DIR* d = opendir(folder)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n - (std::strcmp(folder, "/proc/self/fd") == 0 ? 1 : 0);   // the listing's own
}

template <class Probe>
int live(Probe probe, GLuint upTo) {
    int n = 0;
    for (GLuint id = 1; id <= upTo; ++id) n += probe(id) ? 1 : 0;
    return n;
}

void report(const char* when) {
    std::printf("%-22s %8ld KB %6d textures %6d lists %6d buffers %4d framebuffers %4d renderbuffers %4d files %4d threads\n",
                when, statusKb("VmRSS:"), live(glIsTexture, 200000), live(glIsList, 200000), live(glIsBuffer, 200000),
                live(glIsFramebuffer, 20000), live(glIsRenderbuffer, 20000), entries("/proc/self/fd"),
                entries("/proc/self/task"));
    std::fflush(stdout);
}

std::unique_ptr<Program> program;
bool keys[256], presses[256];

// One frame of the program at the next tick of the clock; `key` pressed after it when given
// (only the key's action runs on the quickened clock).
void frame(int key = 0) {
    clockMs += FRAME_MS;
    bool quit = false;
    int code = 0;
    while (platform::pumpMessage(quit, code)) {
    }
    program->frame(FrameEnd::Shown);
    if (!key) return;
    keys[key] = presses[key] = true;
    stepPerReading = 250;
    program->engine.handleKeys(keys, presses);
    stepPerReading = 0;
    keys[key] = presses[key] = false;
}

}  // namespace

int main(int argc, char** argv) {
    const int loops = argc > 1 ? std::atoi(argv[1]) : 100;
    const int presses = argc > 2 ? std::atoi(argv[2]) : 1000;
    platform::keepHeapCompact();   // as the program does
    setenv("DEMO_DIALOGS", "stderr", 0);
    writeTune("music/soak.wav");
    if (!writeScript("soak.xml")) {
        std::fprintf(stderr, "run from a staged show folder (demotest.xml not found)\n");
        return 1;
    }
    platform::useOffscreenWindows();
    platform::setClockSource(soakClock);
    audio::forceSilent(true);
    audio::setClock(soakClock);
    Options options;
    options.script = "soak.xml";
    options.english = 0;
    options.vsync = false;
    program = std::make_unique<Program>();
    if (program->start(options, 0, Screen::FixedWindow) != Program::STARTED) return 1;
    DemoEngine& e = program->engine;
    e.setLoop(true);

    // Between loops the presses are spread evenly, F9 and Home in turn, a few frames apart.
    const int perGap = (presses * 2 + loops - 1) / loops;
    int loopsDone = 0, pressed = 0;
    float last = e.music.musicTime();
    const double start = platform::tickMs();
    const auto wallStart = std::chrono::steady_clock::now();
    std::printf("%d loops of a %d s tune, F9 and Home %d times each; clock %.0f ms a frame\n", loops, TUNE_SECONDS,
                presses, FRAME_MS);
    while (loopsDone < loops) {
        frame();
        const float now = e.music.musicTime();
        const bool looped = now + 1.0f < last;
        last = now;
        if (!looped) continue;
        if (++loopsDone == 1) report("after the first loop");
        for (int i = 0; i < perGap && pressed < presses * 2; ++i, ++pressed) {
            frame(pressed % 2 ? platform::VK_HOME : platform::VK_F9);
            frame();
        }
        last = e.music.musicTime();
    }
    report("at the end");
    std::printf("%d loops, %d presses, %.0f s of show time in %.0f s; peak resident %ld KB\n", loopsDone, pressed,
                (platform::tickMs() - start) / 1000,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(), statusKb("VmHWM:"));
    program->stop();
    return 0;
}
