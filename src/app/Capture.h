// The show rendered frame by frame, off screen, into a video file with its music.
#pragma once

struct Options;
struct Program;

namespace capture_run {

// Before start-up: windows off screen, the clocks and the sound on the capture's frames, and the
// output's name taken from the folder the command was run in (start-up then enters the show's
// folder). False, said on standard error, when that folder cannot be known.
bool prepare(const Options& options);
// After start-up: renders and writes every frame, each by the program's own frame. Returns the
// process status.
int run(Program& program, const Options& options);

}  // namespace capture_run
