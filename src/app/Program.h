// The program's state in one object: its start-up, its one frame, the live loop and shutdown.
#pragma once

#include <cstdint>
#include <memory>

#include "app/AuthorMode.h"
#include "app/SyncLink.h"
#include "control/LiveControl.h"
#include "engine/ZYL_DemoEngine.h"
#include "fx/Canvas.h"
#include "twod/Scene2D.h"

struct Options;

// How the show runs: live (the window the options ask for, the music looping, the author mode
// when asked), or in a fixed window of --size played once without vsync (the capture and the
// benchmarks; off screen and on a clock of frames when they set platform::useOffscreenWindows
// and platform::setClockSource first).
enum class Screen { Live, FixedWindow };
// What a frame does with its picture: shows it (swapped into the window, the keys of the pass
// taken), or leaves it in the back buffer to be read back (the capture: no swap, no keys).
enum class FrameEnd { Shown, ReadBack };

// Everything the running program holds. Big (the engine's fixed arrays): make it on the heap.
enum class WarmUp { AllBefore, Spread, None };

struct Program {
    static constexpr int STARTED = -1;

    // Up to the show's first frame: the script read once and checked (the shipped script against
    // its byte sum), then DemoEngine::loadShow with, after the header, the language, the window,
    // the loading picture and the engine's set-up; then the warm-up drawing and the music from
    // the start time. STARTED, or the status the program ends with (no window is left open).
    int start(const Options& options, uint32_t expectedScriptSum, Screen screen);
    // One pass: its one FrameTime (DemoEngine::clockNow), the paced updates due by it, the picture (render, the events due,
    // scaled into the window), then as `end` says. False when the show ends: Escape, or the
    // music's end when it does not loop.
    bool frame(FrameEnd end);
    // The live loop: the window's messages, a frame, until the show ends. The exit status.
    int run();
    // The engine and the scene engine ended, the window closed.
    void stop();

    // Puts the scaled picture into the window (nothing when the show draws into it directly).
    void presentPicture();
    void showLoadingScreen();

    Scene2D loadingScene;   // the loading picture: built before the engine, destroyed after it
    DemoEngine engine;
    Canvas canvas;          // the show's picture when the window is not its size (goes first)
    bool author = false;    // author mode: its display, transport keys and clock (AuthorMode.h)
    author::AuthorState authorState;   // after the engine: gone before the font its display uses
    std::unique_ptr<SyncLink> sync;     // --sync: the editor's link (author mode), after what it uses
    control::LiveControl live;         // --osc, --midi: the performers' controls
    // The warm-up drawing after loading (WarmUp.cpp): all of it before the first frame (a
    // capture), the first scenes before it and the rest between frames (the live show), or none
    // (a benchmark measures without it).
    WarmUp warmUp = WarmUp::AllBefore;
    // The keys of the current pass: held ones and quick taps since the last pass.
    bool passKeys[256] = {};
    bool passPresses[256] = {};
    int exitCode = 0;       // the status a quit message asks for

private:
    bool enterShowFolder(const Options& options);
    bool openShowWindow(const char* title, const Options& options, Screen screen, int& pictureWidth,
                        int& pictureHeight);
    void showPicture();
};
