// Where start-up time goes, for LUMO_TIMING=1: each stage's own time (a stage inside another is
// not counted twice), printed as one line on standard error at the show's first frame. Without
// the variable nothing is measured or printed.
#pragma once

namespace startup_times {

enum class Stage { Other, Window, Script, Jpegs, Layers, SceneMeshes, WarmUp, Music, Count };

bool enabled();

// Charges the time from its making to its end to `stage` (time of stages opened inside it goes to them).
class Span {
public:
    explicit Span(Stage stage);
    ~Span();
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

private:
    Stage outer_;
    bool on_;
};

// Work on a thread beside the main one's stages, charged to `stage` as that thread's own wall and
// processor time and printed apart ("beside"): its processor time is also in the process's, so
// in whatever stage the main thread was in meanwhile.
class ThreadSpan {
public:
    explicit ThreadSpan(Stage stage);
    ~ThreadSpan();
    ThreadSpan(const ThreadSpan&) = delete;
    ThreadSpan& operator=(const ThreadSpan&) = delete;

private:
    Stage stage_;
    bool on_;
    double wallStart_ = 0;
    double cpuStart_ = 0;
};

// The first frame of the show is on the screen: prints the line (once).
void firstFrame();

}  // namespace startup_times
