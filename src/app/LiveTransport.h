// The built-in OSC addresses reach the show's transport through the program: seek and row land as
// the author's seeks do; pause and speed go through the author's clock (speed in author mode only).
#pragma once

struct Program;

// One pass of the performers' control (Program::live): what arrived, applied before the pass's
// time is made, so the frame drawn next shows it.
void livePass(Program& program, double clockMs);
