// From an OSC message to the first frame that shows it: a show of its own (a black picture and a
// white flash that an OSC address starts) run off screen by the program's own start-up and frame
// on a clock of frames at 60 fps; a message sent with liblo, then frames drawn and read back until
// the flash is on the picture. Reports the frames it took and the time from the send to that
// frame's picture read back.
//
//   build/release/bench_osc_latency [ROUNDS]
#include <GL/gl.h>
#include <lo/lo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Program.h"
#include "platform/Platform.h"
#include "sound/AudioBackend.h"

namespace {

double clockMs = 0;
double frameClock() { return clockMs; }
constexpr double kFrameMs = 1000.0 / 60.0;

const char kScript[] =
    "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO name=\"latency\" loadactions=\"1\"></engineDEMO>\n"
    "<engine2D><object name=\"white\" class=\"flash\" fadein=\"1\" fadeout=\"0.5\" maxalpha=\"1\">"
    "<color r=\"1\" g=\"1\" b=\"1\"/></object></engine2D>\n"
    "<greetings lang=\"en\"/><greetings lang=\"es\"/>\n"
    "<controls><osc path=\"/bench/white\" action=\"flash\" target=\"white\"/></controls>\n</demoproject>\n";

// Mean brightness of a block in the middle of the picture just drawn.
double middleBrightness() {
    unsigned char rgba[32 * 32 * 4];
    glReadPixels(384, 284, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    double sum = 0;
    for (size_t i = 0; i < sizeof rgba; i += 4) sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
    return sum / (32 * 32);
}

bool frame(Program& program) {
    clockMs += kFrameMs;
    const bool going = program.frame(FrameEnd::ReadBack);
    glFinish();
    return going;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    char folder[] = "/tmp/lumo-osc-latency-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string script = std::string(folder) + "/demotest.xml";
    std::ofstream(script) << kScript;

    setenv("DEMO_DIALOGS", "stderr", 0);
    platform::useOffscreenWindows();
    platform::setClockSource(frameClock);
    audio::forceSilent(true);
    audio::setClock(frameClock);
    Options options;
    options.script = script;
    options.width = 800;
    options.height = 600;
    options.english = 1;
    options.vsync = false;
    auto program = std::make_unique<Program>();
    program->warmUp = WarmUp::None;
    if (program->start(options, 0, Screen::FixedWindow) != Program::STARTED) return 1;
    program->live.open("0", false, "");
    const int port = program->live.osc.boundPort();
    if (port <= 0) return 1;
    lo_address show = lo_address_new("127.0.0.1", std::to_string(port).c_str());

    for (int i = 0; i < 30; ++i) frame(*program);
    std::vector<int> frames;
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        int dark = 0;   // the flash gone from the picture before each round
        while (dark < 200 && middleBrightness() > 8) frame(*program), ++dark;
        const auto sent = std::chrono::steady_clock::now();
        lo_send(show, "/bench/white", "");
        int n = 0;
        do {
            frame(*program);
            ++n;
        } while (middleBrightness() < 128 && n < 120);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        frames.push_back(n);
    }
    lo_address_free(show);
    const control::OscCounts counts = program->live.oscCounts;
    program->stop();
    std::remove(script.c_str());
    rmdir(folder);

    std::sort(frames.begin(), frames.end());
    std::sort(ms.begin(), ms.end());
    const auto at = [&](const std::vector<double>& v, double q) { return v[size_t(q * double(v.size() - 1))]; };
    std::printf("OSC message to the first frame showing it, %d rounds, frames at 60 fps:\n", rounds);
    std::printf("  frames: min %d, median %d, max %d (1 = the very next frame)\n", frames.front(),
                frames[frames.size() / 2], frames.back());
    std::printf("  send to picture read back: median %.2f ms, p90 %.2f ms, max %.2f ms (of which drawing is most)\n",
                at(ms, 0.5), at(ms, 0.9), ms.back());
    std::printf("  packets read %ld, dropped %ld\n", counts.packets, counts.dropped);
    return 0;
}
