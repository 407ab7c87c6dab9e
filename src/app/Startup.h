// The start-up sequence, the main loop and shutdown of the show.
#pragma once

#include <cstdint>

class DemoEngine;
class Scene2D;
struct FrameTime;

struct Options;

// Runs the whole show from the current folder; returns the process exit code.
int runShow(uint32_t expectedScriptSum);
// lumo --check: every problem of the script on standard output; 0 without errors, 1 with.
int checkScriptFile(const char* path);
// The same, as the command line asks.
int runShow(uint32_t expectedScriptSum, const Options& options);

// The two objects with static storage: the loading picture, then the engine.
Scene2D& loadingScene();
DemoEngine& engine();

// One frame: render, then at most one due event, then the picture into the window (scaled and
// letterboxed when the window is not the picture's size). Always true.
bool renderStep(const FrameTime& now);
// Puts the scaled picture into the window (nothing when the show draws into it directly).
void presentPicture();
void showLoadingScreen();
// Runs every paced update due up to the pass's show time, one interval after another, so the
// faders keep the show's rate (tickRate a second of show time) whatever the frame rate: a 60 Hz
// display, a slow frame and a capture's frames all step them alike. A stall of over a second is
// not caught up. Sets `done` when the music has ended.
void pacedTicksUntil(const FrameTime& now, bool& done);
