// The whole show as the program runs it (the program's state and frame: Program.h).
#pragma once

#include <cstdint>

struct Options;

// Runs the whole show from the current folder; returns the process exit code.
int runShow(uint32_t expectedScriptSum);
// The same, as the command line asks.
int runShow(uint32_t expectedScriptSum, const Options& options);
// lumo --check: every problem of the script on standard output; 0 without errors, 1 with.
int checkScriptFile(const char* path);
