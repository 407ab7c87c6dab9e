// The show's whole view of the operating system: one window with an OpenGL context, the keyboard
// as Win32 virtual-key levels, message boxes, a millisecond clock and GL entry points by name.
// Everything behind it is SDL2; nothing above it includes SDL.
#pragma once

#include <cstdint>

namespace platform {

// Win32 virtual-key codes: the key tables of the show are written against these.
enum VirtualKey : int {
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,   // Page Up
    VK_NEXT = 0x22,    // Page Down
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_F1 = 0x70,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
    VK_OEM_PLUS = 0xBB,   // the = / + key
    VK_OEM_MINUS = 0xBD,
};

// Keyboard state: true while the key is held. Written only by pumpMessage().
extern bool keys[256];
// False only while the window is minimised.
extern bool active;

enum class Buttons { Ok, YesNo };
enum class Icon { Information, Exclamation, Stop, Question };
enum class Answer { Ok, Yes, No };

// A message box with no owner window. Where no dialog can be shown (no display, or the
// environment asks for DEMO_DIALOGS=stderr) the caption and text go to standard error and a
// question takes `unattended`, so that nothing waits for a person who is not there.
Answer messageBox(const char* text, const char* caption, Buttons buttons, Icon icon,
                  Answer unattended = Answer::Ok);

// Tests replace the dialogs with a recorder.
using DialogHook = Answer (*)(const char* text, const char* caption, Buttons buttons, Icon icon);
void setDialogHook(DialogHook hook);

// Ends the process; static objects are destroyed as with a normal return. A status of -1 is
// seen as 255 by the parent.
[[noreturn]] void exitProcess(int status);

// Called by exitProcess before it ends the process; a hook that throws keeps the process alive
// (the fuzzing harnesses, which read scripts the show refuses by ending).
using ExitHook = void (*)(int status);
void setExitHook(ExitHook hook);

// Milliseconds since the program started (a monotonic clock; it does not wrap).
double tickMs();

// Replaces the clock tickMs reads (a capture renders on a clock of frames); null: the real one.
void setClockSource(double (*source)());

// The window opened next lives off screen (EGL, no display needed), as a capture wants it.
// Call before anything else of the platform.
void useOffscreenWindows();

// Blocks the calling thread for a while.
void sleepMs(int ms);

// Looks a GL entry point up by name; null when the implementation lacks it.
void* glProc(const char* name);

// The window. openWindow asks the fallback question and reports failures itself, as message
// boxes captioned "ERROR"; it returns false after such a report.
bool openWindow(const char* title, int width, int height, int bits, bool fullscreenFlag);
// How a window is opened: a fixed window, one the user may resize, full screen in a mode of the
// given size (asking to fall back to a window without one), or full screen at the desktop's own
// size (never asks; the show is scaled into it).
enum class WindowMode { Fixed, Resizable, ModeFullscreen, DesktopFullscreen };
bool openWindow(const char* title, int width, int height, int bits, WindowMode mode);
void closeWindow();
bool windowOpen();
bool fullscreen();
const char* windowTitle();
void swapBuffers();
// Swaps that waited for the frame before them to be drawn (FrameThrottle.h; for the tests).
long swapWaits();
// Whether swapBuffers waits for the display's refresh (no tearing); on by default.
void setVsync(bool on);

// Takes at most one message from the queue and applies it (keys, minimise, close).
// Returns false when the queue was empty. `quit` becomes true on the quit message,
// with `exitCode` 0.
bool pumpMessage(bool& quit, int& exitCode);

// Forgets every key and the minimised state (tests).
void resetInput();

// The keys for one pass of the main loop: those held now and those pressed since the last
// call, even if already released (a quick tap within one frame). `pressed`, when given, gets
// the keys that went down since the last call (a release and a new press within one frame
// still count as a new press). Takes one press of each key: a key tapped twice within one
// frame is pressed again in the next pass.
void takeKeyPresses(bool out[256], bool pressed[256] = nullptr);

// The last left click since the previous call, in window pixels from the top left.
bool takeClick(int& x, int& y);
// The left button as the window saw it, in window pixels from the top left: where the pointer
// is while it is held (where it was let go after), and where it went down.
struct MouseDrag {
    bool pressed = false;   // went down at least once
    bool held = false;
    int x = 0, y = 0;
    int downX = 0, downY = 0;
};
const MouseDrag& mouseDrag();
// The window's drawable size in pixels (0 x 0 without a window).
void windowSize(int& w, int& h);
// Shows or hides the mouse pointer over the window (hidden while the show runs).
void showCursor(bool on);

// Waits about `ms` milliseconds while keeping the window alive: messages are taken (keys
// remembered, a quit handed on to the next pumpMessage) and the window is drawn black.
void waitResponsive(int ms);

// Feeds a key as the window would see it: Win32 key code, down or up. Alt combinations are
// dropped as the window procedure drops them. Used by pumpMessage and by tests.
void applyKey(int virtualKey, bool down, bool altHeld);

// Win32 virtual-key code for an SDL keycode, or 0 when the key has none of ours.
int virtualKeyFromSdl(int sdlKeycode);

// Extra GL contexts that share texture and display-list names with the window's context:
// render targets draw in one, so nothing they set reaches the window's drawing.
using GLContext = void*;
GLContext mainContext();
GLContext currentContext();
GLContext createSharedContext();  // made while the window's context is current; leaves it current
// One context sharing names with the window's, made on first use and kept until the window
// closes: where every layer captures (a context per layer costs a software renderer tens of
// megabytes each for its own caches and compiled shaders).
GLContext captureContext();
bool makeCurrent(GLContext context);
void deleteContext(GLContext context);

}  // namespace platform
