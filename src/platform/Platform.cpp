// SDL2 behind the platform interface: the window and its GL context, the message queue, dialogs,
// the clock and GL entry points.
#include "platform/Platform.h"

#include <cstdint>

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/FrameThrottle.h"

namespace platform {

// Indexed by virtual-key code: applyKey sets and clears entries 1 to 255, and resetInput zeroes
// them all.
bool keys[256] = {};
// Set false by a minimise and true by a restore, show or maximise, and also by openWindow and
// resetInput.
bool active = true;

namespace {
// Presses not yet handed to a pass, per key: a double tap within one frame is two presses, handed
// out one pass after the other.
uint8_t keysHit[256] = {};
// The last mouse click since takeClick, in window pixels from the top left.
bool clicked = false;
int clickX = 0, clickY = 0;
// Changed only by left-button events in pumpMessage; resetInput puts it back to its defaults.
MouseDrag drag;
// A quit that arrived while waitResponsive was pumping, handed on by the next pumpMessage.
bool quitPending = false;
}  // namespace

namespace {

SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
SDL_GLContext layerContext = nullptr;   // captureContext(): where the layers capture
FrameThrottle throttle;                 // at most one frame queued in the driver
// True after openWindow for ModeFullscreen and DesktopFullscreen; false again when the windowed
// fallback is accepted.
bool isFullscreen = false;
// Whether SDL's video subsystem is up; pumpMessage and closeWindow touch SDL video only when it
// is.
bool videoStarted = false;
// Lets closeWindow show the pointer again only when it is hidden.
bool cursorHidden = false;
std::string title;
DialogHook dialogHook = nullptr;
// Read while static objects are set up, so tickMs counts from about the start of the program,
// before main.
const Uint64 clockStart = SDL_GetPerformanceCounter();

// Starts video at most once; a failed start leaves videoStarted false, so the next call tries
// again.
bool startVideo() {
    if (videoStarted) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted = true;
    return true;
}

// A dialog is replaced by a line on standard error when DEMO_DIALOGS is "stderr", when the video
// driver has no screen, or on Linux when neither DISPLAY nor WAYLAND_DISPLAY is set.
bool dialogsGoToStderr() {
    const char* mode = std::getenv("DEMO_DIALOGS");
    if (mode && std::strcmp(mode, "stderr") == 0) return true;
    // Null until video has started, so before any window only the other checks decide.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return true;
#if defined(__linux__)
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return true;
#endif
    return false;
}

// Only an unattended question's line uses this; Ok prints "OK".
const char* answerName(Answer a) {
    switch (a) {
        case Answer::Yes: return "Yes";
        case Answer::No: return "No";
        default: return "OK";
    }
}

// Information and Question both get the information icon.
Uint32 iconFlag(Icon icon) {
    switch (icon) {
        case Icon::Exclamation: return SDL_MESSAGEBOX_WARNING;
        case Icon::Stop: return SDL_MESSAGEBOX_ERROR;
        default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

}  // namespace

Answer messageBox(const char* text, const char* caption, Buttons buttons, Icon icon,
                  Answer unattended) {
    // A hook set by tests answers every call: nothing is shown or printed.
    if (dialogHook) return dialogHook(text, caption, buttons, icon);
    // A plain OK box always ends with Ok; only a yes/no question takes the caller's unattended
    // answer.
    const Answer fallback = buttons == Buttons::YesNo ? unattended : Answer::Ok;

    if (!dialogsGoToStderr()) {
        // Button id 1 is Yes, taken by Return, and id 0 is No, taken by Escape.
        SDL_MessageBoxButtonData yesNo[2] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        };
        SDL_MessageBoxButtonData ok[1] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"},
        };
        SDL_MessageBoxData data{};
        data.flags = iconFlag(icon);
        data.window = nullptr;  // no owner window
        data.title = caption;
        data.message = text;
        data.numbuttons = buttons == Buttons::YesNo ? 2 : 1;
        data.buttons = buttons == Buttons::YesNo ? yesNo : ok;
        int pressed = -1;
        // A non-zero result means no box could be shown; control then falls through to the
        // standard-error path below.
        if (SDL_ShowMessageBox(&data, &pressed) == 0) {
            // For an OK box, any way of closing it counts as Ok.
            if (buttons == Buttons::Ok) return Answer::Ok;
            if (pressed == 1) return Answer::Yes;
            if (pressed == 0) return Answer::No;
            return fallback;  // closed without an answer
        }
    }
    // For example, caption "Q", text "Go?" and unattended Yes print "[Q] Go? -> Yes (no one to
    // ask)".
    if (buttons == Buttons::YesNo)
        std::fprintf(stderr, "[%s] %s -> %s (no one to ask)\n", caption, text, answerName(fallback));
    else
        std::fprintf(stderr, "[%s] %s\n", caption, text);
    std::fflush(stderr);
    return fallback;
}

void setDialogHook(DialogHook hook) { dialogHook = hook; }

namespace {
ExitHook exitHook = nullptr;
}

void setExitHook(ExitHook hook) { exitHook = hook; }

void exitProcess(int status) {
    if (exitHook) exitHook(status);
    std::fflush(stdout);
    std::fflush(stderr);
    // Only the low byte reaches the parent: -1 becomes 255 and 256 becomes 0.
    std::exit(status & 0xFF);
}

namespace {
// Null means tickMs uses SDL's performance counter.
double (*clockSource)() = nullptr;
}

void setClockSource(double (*source)()) { clockSource = source; }

// Only a hint, which SDL reads when the video subsystem starts, so it must come before startVideo.
void useOffscreenWindows() { SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen"); }

double tickMs() {
    if (clockSource) return clockSource();
    const Uint64 now = SDL_GetPerformanceCounter();
    // The counter ticks since clockStart are subtracted as integers and then scaled: 3,000,000
    // ticks at 1,000,000 a second give 3000 ms.
    return double(now - clockStart) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

void sleepMs(int ms) {
    // Zero or negative waits return at once.
    if (ms > 0) SDL_Delay(Uint32(ms));
}

void* glProc(const char* name) {
    if (!name) return nullptr;
    // Looking up GL entry points needs SDL's video subsystem, so a lookup before any window starts
    // it; a failed start gives null.
    if (!startVideo()) return nullptr;
    return SDL_GL_GetProcAddress(name);
}

// Every failure in openWindow is reported the same way: an OK box captioned "ERROR" with the
// exclamation icon.
static void report(const char* text) {
    messageBox(text, "ERROR", Buttons::Ok, Icon::Exclamation);
}

bool openWindow(const char* windowTitleText, int width, int height, int bits, bool fullscreenFlag) {
    // True maps to ModeFullscreen and false to Fixed.
    return openWindow(windowTitleText, width, height, bits,
                      fullscreenFlag ? WindowMode::ModeFullscreen : WindowMode::Fixed);
}

bool openWindow(const char* windowTitleText, int width, int height, int bits, WindowMode mode) {
    // Only ModeFullscreen counts here, so DesktopFullscreen skips the mode search and the question
    // below.
    isFullscreen = mode == WindowMode::ModeFullscreen;
    // Kept as a std::string, so windowTitle's pointer outlives the caller's text; null gives an
    // empty title.
    title = windowTitleText ? windowTitleText : "";
    if (!startVideo()) {
        report("Failed To Register The Window Class.");
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_DisableScreenSaver();  // the screen saver and monitor power-down do not start

    // Double-buffered RGBA with the requested colour depth and a 16-bit depth buffer.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Alpha only when 32 or more bits are asked for: 24 gives RGB with no alpha channel.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, bits >= 32 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);

    if (isFullscreen) {
        // Look for an 800 x 600 mode of the display; without one, offer the window instead.
        SDL_DisplayMode wanted{};
        wanted.w = width;
        wanted.h = height;
        SDL_DisplayMode closest{};
        // Needs an exact match: a closest mode of another size counts as none.
        const bool found = SDL_GetClosestDisplayMode(0, &wanted, &closest) != nullptr &&
                           closest.w == width && closest.h == height;
        if (!found) {
            // Unattended, the question answers Yes, so a run with no one to ask falls back to a
            // window instead of closing.
            Answer a = messageBox(
                "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?",
                "Lumo GL", Buttons::YesNo, Icon::Exclamation, Answer::Yes);
            if (a == Answer::Yes) {
                isFullscreen = false;
            } else {
                messageBox("Program Will Now Close.", "ERROR", Buttons::Ok, Icon::Stop);
                return false;
            }
        }
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (isFullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    if (mode == WindowMode::DesktopFullscreen) {
        // Marked full screen only here, after the mode search, so this mode never asks the
        // question.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        isFullscreen = true;
    }
    if (mode == WindowMode::Resizable) flags |= SDL_WINDOW_RESIZABLE;
    window = SDL_CreateWindow(title.c_str(), 0, 0, width, height, flags);
    if (!window) {
        closeWindow();
        report("Window Creation Error.");
        return false;
    }
    // Reached only when the search above found a mode of exactly this size, and the same mode is
    // given to the window.
    if (mode == WindowMode::ModeFullscreen && isFullscreen) {
        SDL_DisplayMode wanted{};
        wanted.w = width;
        wanted.h = height;
        SDL_DisplayMode closest{};
        if (SDL_GetClosestDisplayMode(0, &wanted, &closest)) SDL_SetWindowDisplayMode(window, &closest);
    }
    // Hidden until closeWindow or showCursor(true).
    SDL_ShowCursor(SDL_DISABLE);  // in both modes
    cursorHidden = true;

    // The program's own icon: a small lens drawn here rather than loaded from a file.
    static Uint32 iconPixels[32 * 32];
    // Pixels with r2 < 196 (radius 14) get opaque red 40+r2, green 120+r2/2 and full blue; r2 < 40
    // gives white; the rest are transparent. For example, dx=10, dy=0 gives r2=100: red 140, green
    // 170.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16, dy = y - 16, r2 = dx * dx + dy * dy;
            Uint32 c = 0x00000000;
            if (r2 < 196) c = 0xFF000000u | (Uint32(40 + r2) << 16) | (Uint32(120 + r2 / 2) << 8) | 255u;
            if (r2 < 40) c = 0xFFFFFFFFu;
            iconPixels[y * 32 + x] = c;
        }
    // The masks read each Uint32 as ARGB, with a pitch of 32 pixels of 4 bytes; the surface
    // borrows the static pixels rather than copying them.
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(iconPixels, 32, 32, 32, 32 * 4, 0x00FF0000,
                                                     0x0000FF00, 0x000000FF, 0xFF000000)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }

    // With no context current, the window's context, made with sharing on, shares with none and
    // becomes the one later contexts share with.
    SDL_GL_MakeCurrent(nullptr, nullptr);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        // closeWindow undoes whatever was already set up: the hidden pointer, the window and any
        // context.
        closeWindow();
        report("Can't Create A GL Rendering Context.");
        return false;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        closeWindow();
        report("Can't Activate The GL Rendering Context.");
        return false;
    }
    SDL_GL_SetSwapInterval(0);  // frames are not paced
    SDL_RaiseWindow(window);
    active = true;
    return true;
}

void closeWindow() {
    // Each step checks its own state, so this can follow a partial openWindow or run twice.
    if (cursorHidden) {
        SDL_ShowCursor(SDL_ENABLE);
        cursorHidden = false;
    }
    throttle.forget();
    // No context stays current while contexts are deleted, and the capture context goes before the
    // window's context it shares with.
    if (videoStarted) SDL_GL_MakeCurrent(nullptr, nullptr);
    if (layerContext) {
        SDL_GL_DeleteContext(layerContext);
        layerContext = nullptr;
    }
    if (context) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (window) {
        SDL_DestroyWindow(window);  // also gives the desktop its own display mode back
        window = nullptr;
    }
    // Undoes the SDL_DisableScreenSaver of openWindow.
    if (videoStarted) SDL_EnableScreenSaver();
}

bool windowOpen() { return window != nullptr; }
bool fullscreen() { return isFullscreen; }
const char* windowTitle() { return title.c_str(); }

void setVsync(bool on) {
    // Without a window, nothing changes.
    if (!window) return;
    // Adaptive where the driver has it (a late frame is shown at once rather than a whole
    // refresh later), else a plain wait for the display.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    // Reached when turning off, or when the driver refuses adaptive sync (-1); then 1 waits for
    // each refresh.
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void swapBuffers() {
    if (!window) return;
    SDL_GL_SwapWindow(window);
    throttle.afterSwap();
}

long swapWaits() { return throttle.waits(); }

int virtualKeyFromSdl(int key) {
    // Letters map to their capitals: SDLK_c gives 'A' + 2, that is 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    // F1 to F12 follow one another in both code sets: SDLK_F10 gives VK_F1 + 9, that is VK_F10.
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    switch (key) {
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_HOME: return VK_HOME;
        case SDLK_SPACE: return VK_SPACE;
        // Left and right variants fold into one code; the Alt keys have none and give 0.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        default: return 0;
    }
}

void applyKey(int vk, bool down, bool altHeld) {
    // Codes outside 1 to 255 are dropped, so the 0 of an unmapped key changes nothing.
    if (vk <= 0 || vk > 255) return;
    if (down) {
        // Keys pressed together with Alt, and F10, are system keys: they never reach the state.
        if (altHeld || vk == VK_F10) return;
        keys[vk] = true;
        // Presses are counted up to 255.
        if (keysHit[vk] < 255) ++keysHit[vk];
    } else {
        // A release always clears, so that a key let go while Alt is held does not stick.
        keys[vk] = false;
    }
}

void resetInput() {
    std::memset(keys, 0, sizeof keys);
    std::memset(keysHit, 0, sizeof keysHit);
    quitPending = false;
    active = true;
    drag = MouseDrag{};
}

const MouseDrag& mouseDrag() { return drag; }

bool takeClick(int& x, int& y) {
    // Each click is handed out at most once; a later click before the call replaces the earlier
    // one.
    if (!clicked) return false;
    clicked = false;
    x = clickX;
    y = clickY;
    return true;
}

void windowSize(int& w, int& h) {
    w = h = 0;
    // The drawable size, in pixels for GL, which on high-density displays can differ from the
    // window's size.
    if (window) SDL_GL_GetDrawableSize(window, &w, &h);
}

void showCursor(bool on) {
    SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
    // Kept so that closeWindow shows the pointer again only when it is hidden.
    cursorHidden = !on;
}

void takeKeyPresses(bool out[256], bool pressed[256]) {
    for (int i = 0; i < 256; ++i) {
        // For example, a key tapped twice within one frame has keys false and keysHit 2: this pass
        // and the next both see it as pressed, and the pass after does not.
        out[i] = keys[i] || keysHit[i] > 0;
        if (pressed) pressed[i] = keysHit[i] > 0;
        // One press is used up per call.
        if (keysHit[i] > 0) --keysHit[i];
    }
}

void waitResponsive(int ms) {
    const double until = tickMs() + ms;
    // Ends early once a quit is pending; pumpMessage hands it to the caller afterwards.
    while (tickMs() < until && !quitPending) {
        bool quit = false;
        int code = 0;
        while (pumpMessage(quit, code)) {
            if (quit) quitPending = true;
            quit = false;
        }
        // Clears and swaps only while the window's own context is current, so a render target's
        // context is never drawn black.
        if (window && context && SDL_GL_GetCurrentContext() == context) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            swapBuffers();
        }
        // About 10 ms between rounds, so the wait can run past `ms` by roughly that much.
        SDL_Delay(10);
    }
}

bool pumpMessage(bool& quit, int& exitCode) {
    // A quit kept by waitResponsive is handed out before any queued message.
    if (quitPending) {
        quitPending = false;
        quit = true;
        exitCode = 0;
        return true;
    }
    SDL_Event e;
    // Before video has started, there is no queue, and this reports it empty.
    if (!videoStarted || !SDL_PollEvent(&e)) return false;
    switch (e.type) {
        case SDL_QUIT:
            quit = true;
            exitCode = 0;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Alt counts only as a modifier of another key; an Alt key's own event passes with
            // altHeld false.
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 &&
                             e.key.keysym.sym != SDLK_LALT && e.key.keysym.sym != SDLK_RALT;
            applyKey(virtualKeyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN, alt);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                clicked = true;
                clickX = e.button.x;
                clickY = e.button.y;
                // A left press records a click and starts a drag; pressed stays true until
                // resetInput.
                drag.pressed = drag.held = true;
                drag.x = drag.downX = e.button.x;
                drag.y = drag.downY = e.button.y;
            }
            break;
        case SDL_MOUSEMOTION:
            // Motion moves the drag only while the button is held, so after a release x and y keep
            // the point where it was let go.
            if (drag.held) {
                drag.x = e.motion.x;
                drag.y = e.motion.y;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && drag.held) {
                drag.held = false;
                drag.x = e.button.x;
                drag.y = e.button.y;
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) active = false;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                active = true;
            // Closing the window becomes a quit message, which a later pumpMessage reports.
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                SDL_Event q{};
                q.type = SDL_QUIT;
                SDL_PushEvent(&q);
            }
            break;
        default:
            break;
    }
    return true;
}

GLContext mainContext() { return context; }
GLContext currentContext() { return SDL_GL_GetCurrentContext(); }

GLContext createSharedContext() {
    if (!window || !context) return nullptr;
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    // The window's context is made current so that the new context shares names with it.
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext made = SDL_GL_CreateContext(window);  // makes the new one current
    // Puts back whatever was current before, or the window's context when nothing was.
    SDL_GL_MakeCurrent(window, previous ? previous : context);
    return made;
}

GLContext captureContext() {
    // Made on the first call and deleted by closeWindow; without a window it stays null, and the
    // next call tries again.
    if (!layerContext) layerContext = static_cast<SDL_GLContext>(createSharedContext());
    return layerContext;
}

bool makeCurrent(GLContext c) {
    if (!window || !c) return false;
    // False without a window or context, or when SDL cannot make the context current.
    return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(c)) == 0;
}

void deleteContext(GLContext c) {
    if (!c) return;
    // When the context being deleted is current, the window's context is made current first.
    if (SDL_GL_GetCurrentContext() == c && context) SDL_GL_MakeCurrent(window, context);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(c));
}

}  // namespace platform
