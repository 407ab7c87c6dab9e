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

// The first frame of the show is on the screen: prints the line (once).
void firstFrame();

}  // namespace startup_times
