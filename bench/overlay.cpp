// What the author's overlay costs a frame: the heads-up display and the timeline strip drawn
// over a cleared window, against the bare clear, and the heap allocations made while drawing.
//
//   cmake --build build/release --target bench_overlay
//   cd build/release/show && xvfb-run -a -s "-screen 0 1024x768x24" ../bench_overlay [frames]
//
// The strip is measured with 100 bars (the shipped script has 83 entries) and with a full event
// list (4096 bars), the most the timeline holds.
#include <GL/gl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "overlay/FrameTimer.h"
#include "overlay/Hud.h"
#include "overlay/TimelineStrip.h"
#include "platform/Platform.h"
#include "text/FontSystem.h"
#include "timeline/ZYL_Events.h"
#include "NewCounter.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
EventList events;       // full
EventList fewEvents;    // about the shipped script's 83

double msPerFrame(int frames, void (*draw)()) {
    glFinish();
    const double start = platform::tickMs();
    for (int i = 0; i < frames; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        glFinish();
    }
    return (platform::tickMs() - start) / frames;
}

FontSystem* font = nullptr;
overlay::HudInfo info;
overlay::FrameTimer timer;
overlay::TimelineStrip strip;

void nothing() {}
void hud() {
    timer.frame(platform::tickMs());
    info.fps = timer.fps();
    info.frameMs = timer.averageMs();
    overlay::Hud(*font).draw(info, kWidth, kHeight);
}
void stripFull() { strip.draw(events, 300, 120, kWidth, kHeight); }
void stripFew() { strip.draw(fewEvents, 300, 120, kWidth, kHeight); }
void both() {
    hud();
    stripFull();
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 500;
    if (frames <= 0 || !platform::openWindow("bench_overlay", kWidth, kHeight, 32, false)) {
        std::fprintf(stderr, "bench_overlay: no GL window (run it under a display)\n");
        return 1;
    }
    font = new FontSystem("./Data/font.jpg", "./Data/font_alpha.jpg");
    font->setExtent(kWidth, kHeight);
    const float none[EVENT_PARAMS] = {};
    for (int i = 0; i < EVENT_CAPACITY; ++i)
        events.add(uint8_t(i % 2), uint8_t(i % 6), float(i % 300), float(i % 300) + 2.5f, "e", none);
    for (int i = 0; i < 100; ++i)
        fewEvents.add(uint8_t(i % 2), uint8_t(i % 6), float(i * 3), float(i * 3) + 5, "e", none);
    overlay::copyText(info.scene, "tunnel");
    overlay::copyText(info.camera, "cam1");
    overlay::copyText(info.mode, "layered");
    for (int i = 0; i < overlay::kHudEvents; ++i) overlay::copyText(info.events[i], "flash F1");
    info.eventCount = overlay::kHudEvents;
    overlay::copyText(info.error, "show/demotest.xml:42: error: 'blur' is not a number");

    struct Case { const char* name; void (*draw)(); };
    const Case cases[] = {{"bare clear", nothing}, {"heads-up display (15 lines)", hud},
                          {"timeline strip (100 bars)", stripFew},
                          {"timeline strip (4096 bars)", stripFull}, {"both (4096 bars)", both}};
    for (const Case& c : cases) {
        c.draw();  // first use outside the count
        const long before = bench::newCount.load();
        const double ms = msPerFrame(frames, c.draw);
        std::printf("%-30s %7.3f ms a frame, %ld allocations in %d frames\n", c.name, ms,
                    bench::newCount.load() - before, frames);
    }
    return 0;
}
