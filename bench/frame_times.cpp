// Frame-time smoothness of the shipped show, headless on a clock of frames.
//
//   cmake --build build/release --target bench_frame_times stage
//   cd build/release/show && ../bench_frame_times [--fps N] [--after SECONDS] [--worst N] [--no-warm-up]
//                                                 [--spread-warm-up] [--reload-at SECONDS] [--to SECONDS]
//
// Plays the whole show on the frame clock (default 60 frames a second of music), through the
// music's loop and `--after` seconds (default 5) beyond it, timing each frame on the wall clock:
// render, events, swap, the paced updates and glFinish (so the rendering lands in its frame).
// Prints the median, the 99th percentile and the worst frame (wall clock, and the process's
// processor time, which other programs on the machine move less), then the worst frames with
// their music time and what happened in them: the events played (scene and camera changes,
// loads, effects), the music's loop. `--reload-at` presses F9 once the music reaches that time
// (the script read again and the show started over), to see what a reload costs the frames after.
// `--to` ends at that music time instead. `--spread-warm-up` starts as the live show does (the first scenes warmed before the first
// frame, the others a step a frame after it; those frames say "warm-up step").
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "HeadlessShow.h"

namespace {

struct FrameCost {
    long index;
    float musicTime;
    double ms;
    double cpuMs;   // the process's processor time, all threads: less moved by other programs
    std::string what;
};

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    double fps = 60, after = 5;
    int worst = 20;
    WarmUp warmUp = WarmUp::AllBefore;
    double reloadAt = -1;
    double endAt = -1;
    for (int i = 1; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (!std::strcmp(argv[i], "--no-warm-up")) warmUp = WarmUp::None;
        else if (!std::strcmp(argv[i], "--spread-warm-up")) warmUp = WarmUp::Spread;
        else if (valued && !std::strcmp(argv[i], "--fps")) fps = std::max(1.0, std::atof(argv[++i]));
        else if (valued && !std::strcmp(argv[i], "--after")) after = std::atof(argv[++i]);
        else if (valued && !std::strcmp(argv[i], "--worst")) worst = std::atoi(argv[++i]);
        else if (valued && !std::strcmp(argv[i], "--reload-at")) reloadAt = std::atof(argv[++i]);
        else if (valued && !std::strcmp(argv[i], "--to")) endAt = std::atof(argv[++i]);
    }
    const auto loading = std::chrono::steady_clock::now();
    if (!headless::start(800, 600, warmUp)) return 1;
    const char* const warmUpSaid[] = {"with the warm-up drawing", "with the first scenes' warm-up, the rest spread",
                                      "without the warm-up drawing"};
    std::printf("start-up %.0f ms (%s)\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loading).count(),
                warmUpSaid[int(warmUp)]);
    DemoEngine& e = headless::engine();
    e.setLoop(true);

    std::vector<FrameCost> frames;
    frames.reserve(size_t(fps * 200));
    bool done = false, looped = false;
    float loopedAt = 0, previous = e.frameTime().musicTime;
    const double startMs = headless::clockMs;
    for (long i = 0; !done && i < long(fps * 400); ++i) {
        const float t = e.frameTime().musicTime;
        std::string what;
        if (t + 1.0f < previous) {
            looped = true;
            loopedAt = t;
            what = "music loop; ";
        }
        previous = t;
        if (looped && t > loopedAt + float(after)) break;
        if (endAt >= 0 && t >= float(endAt)) break;
        if (reloadAt >= 0 && t >= float(reloadAt)) {
            const auto pressed = std::chrono::steady_clock::now();
            e.reloadShow();
            reloadAt = -1;
            what += "F9 reload; ";
            std::printf("F9 at %.2f s: %.0f ms\n", double(t),
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count());
            previous = e.frameTime().musicTime;
        }
        if (e.warmUpQueue.pending()) what += "warm-up step; ";   // drawn after this frame's swap
        const auto before = std::chrono::steady_clock::now();
        const double cpuBefore = cpuMs();
        headless::frame(startMs + double(i) * 1000.0 / fps, done);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
        frames.push_back({i, t, ms, cpuMs() - cpuBefore, what + headless::eventsOfFrame});
    }

    std::vector<double> all, steady, cpu;
    for (const FrameCost& f : frames) {
        all.push_back(f.ms);
        cpu.push_back(f.cpuMs);
        if (f.what.empty()) steady.push_back(f.ms);
    }
    const double median = percentile(all, 0.5);
    std::printf("frame times, %zu frames at %.0f fps on the frame clock (800x600)%s\n", frames.size(), fps,
                looped ? ", through the music's loop" : "");
    std::printf("  %-28s median %7.2f ms  p99 %7.2f ms  worst %8.2f ms  (worst / median %.1f)\n", "every frame", median,
                percentile(all, 0.99), percentile(all, 1.0), median > 0 ? percentile(all, 1.0) / median : 0.0);
    std::printf("  %-28s median %7.2f ms  p99 %7.2f ms  worst %8.2f ms\n", "frames where nothing played",
                percentile(steady, 0.5), percentile(steady, 0.99), percentile(steady, 1.0));
    std::printf("  %-28s median %7.2f ms  p99 %7.2f ms  worst %8.2f ms\n", "processor time a frame", percentile(cpu, 0.5),
                percentile(cpu, 0.99), percentile(cpu, 1.0));
    std::printf("  by section (median / worst ms):\n");
    for (int s = 0; s < headless::SECTION_COUNT; ++s) {
        std::vector<double> v;
        for (const FrameCost& f : frames)
            if (headless::sectionAt(f.musicTime) == s) v.push_back(f.ms);
        std::printf("    %-34s %7.2f %8.2f\n", headless::SECTIONS[s].name, percentile(v, 0.5), percentile(v, 1.0));
    }

    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Ranked by processor time: on a shared machine the wall clock also counts other programs.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frames[a].cpuMs > frames[b].cpuMs; });
    std::printf("  the %d worst frames by processor time (wall ms, processor ms, music time, frame, what played in it "
                "or the frame before):\n",
                worst);
    for (int k = 0; k < worst && k < int(order.size()); ++k) {
        const FrameCost& f = frames[order[size_t(k)]];
        const std::string& before = f.index > 0 ? frames[size_t(f.index - 1)].what : std::string();
        std::printf("    %8.2f %8.2f  %7.2f s  #%-6ld %s%s%s\n", f.ms, f.cpuMs, double(f.musicTime), f.index, f.what.c_str(),
                    before.empty() ? "" : " | before: ", before.c_str());
    }
    headless::stop();
    return 0;
}
