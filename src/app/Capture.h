// The show rendered frame by frame, off screen, into a video file with its music.
#pragma once

struct Options;

namespace capture_run {

// Before start-up: windows off screen, the clocks and the sound on the capture's frames.
void prepare(const Options& options);
// After start-up: renders and writes every frame. Returns the process status.
int run(const Options& options);

}  // namespace capture_run
