/*
 * Measures start-up time by stage in one process-wide State, made on first use and turned on by a
 * LUMO_TIMING value that is set, not empty and not "0". A Span makes its stage the current one and
 * gives back the stage it found when it ends. Each switch charges the wall and process processor
 * time since the last switch to the stage that was running, so nested spans split time instead of
 * counting it twice. ThreadSpans add their own thread's time to separate totals. firstFrame closes
 * the running stage's account and prints once; spans made after that measure nothing.
 */
#include "platform/StartupTimes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace startup_times {

namespace {

using Clock = std::chrono::steady_clock;

// The process's processor time, every thread: what a stage costs whatever else the machine runs.
double processorMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double steadyMs() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

struct State {
    bool on = false;
    bool reported = false;
    Clock::time_point launch = Clock::now();   // static start-up: as near the launch as we get
    Clock::time_point since = launch;
    double cpuSince = 0;
    Stage current = Stage::Other;
    double ms[int(Stage::Count)] = {};
    double cpu[int(Stage::Count)] = {};
    // ThreadSpans: written by their thread, read once it is joined
    double besideMs[int(Stage::Count)] = {};
    double besideCpu[int(Stage::Count)] = {};
};

State& state() {
    static State s = [] {
        State fresh;
        const char* v = std::getenv("LUMO_TIMING");
        // Timing needs a value that is set, not empty and not exactly "0", so "00" or "false" also
        // turn it on.
        fresh.on = v && std::strcmp(v, "0") != 0 && *v;
        return fresh;
    }();
    return s;
}

// Charges the time since the last switch to the stage that ran, and switches to `next`.
void switchTo(Stage next) {
    State& s = state();
    const Clock::time_point now = Clock::now();
    const double cpuNow = processorMs();
    // The stage that has just run is charged both its wall time and the process's processor time,
    // which includes other threads.
    s.ms[int(s.current)] += std::chrono::duration<double, std::milli>(now - s.since).count();
    s.cpu[int(s.current)] += cpuNow - s.cpuSince;
    s.since = now;
    s.cpuSince = cpuNow;
    s.current = next;
}

}  // namespace

bool enabled() { return state().on; }

// outer_ is read before switchTo, so it holds the stage running when the span opens; spans end in
// the reverse order of their making, so each ends by putting back the stage its outer span set.
Span::Span(Stage stage) : outer_(state().current), on_(state().on && !state().reported) {
    if (on_) switchTo(stage);
}

Span::~Span() {
    if (on_) switchTo(outer_);
}

ThreadSpan::ThreadSpan(Stage stage) : stage_(stage), on_(state().on && !state().reported) {
    if (!on_) return;
    wallStart_ = steadyMs();
    cpuStart_ = processorMs(CLOCK_THREAD_CPUTIME_ID);
}

ThreadSpan::~ThreadSpan() {
    if (!on_) return;
    // These totals are written only here and read only by firstFrame, which the State comment
    // places after the thread is joined.
    state().besideMs[int(stage_)] += steadyMs() - wallStart_;
    state().besideCpu[int(stage_)] += processorMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart_;
}

void firstFrame() {
    State& s = state();
    if (!s.on || s.reported) return;
    // Switching to the current stage charges the time up to now without changing which stage runs.
    switchTo(s.current);
    s.reported = true;
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - s.launch).count();
    const double* ms = s.ms;
    std::fprintf(stderr,
                 "lumo: start-up %.0f ms to the first frame: window %.0f, script %.0f, JPEGs %.0f, layers %.0f, "
                 "scene meshes %.0f, first draws %.0f, music %.0f, the rest %.0f; floor (JPEGs + music) %.0f ms\n",
                 total, ms[int(Stage::Window)], ms[int(Stage::Script)], ms[int(Stage::Jpegs)], ms[int(Stage::Layers)],
                 ms[int(Stage::SceneMeshes)], ms[int(Stage::WarmUp)], ms[int(Stage::Music)], ms[int(Stage::Other)],
                 ms[int(Stage::Jpegs)] + ms[int(Stage::Music)]);
    const double* cpu = s.cpu;
    std::fprintf(stderr,
                 "lumo: start-up processor time %.0f ms (every thread): window %.0f, script %.0f, JPEGs %.0f, layers %.0f, "
                 "scene meshes %.0f, first draws %.0f, music %.0f, the rest %.0f\n",
                 processorMs(), cpu[int(Stage::Window)], cpu[int(Stage::Script)], cpu[int(Stage::Jpegs)],
                 cpu[int(Stage::Layers)], cpu[int(Stage::SceneMeshes)], cpu[int(Stage::WarmUp)], cpu[int(Stage::Music)],
                 cpu[int(Stage::Other)]);
    // In the order of the Stage values, Other first, so names[i] labels stage i.
    const char* const names[int(Stage::Count)] = {"the rest", "window", "script", "JPEGs", "layers",
                                                  "scene meshes", "first draws", "music"};
    // Only stages that had work on another thread get a line.
    for (int i = 0; i < int(Stage::Count); ++i)
        if (s.besideMs[i] > 0)
            std::fprintf(stderr, "lumo: start-up beside the main thread: %s %.0f ms, processor %.0f ms\n", names[i],
                         s.besideMs[i], s.besideCpu[i]);
}

}  // namespace startup_times
