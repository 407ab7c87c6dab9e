// The start-up sequence, the one main loop and the orderly shutdown.
#include "app/Startup.h"

#include <GL/gl.h>

#include <cstring>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AuthorMode.h"
#include "app/Capture.h"
#include "app/Options.h"
#include "engine/ZYL_DemoEngine.h"
#include "files/ShowFolder.h"
#include "fx/Canvas.h"
#include "fx/OrthoPass.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/StartupTimes.h"
#include "twod/Scene2D.h"

namespace {

// Built before the engine and destroyed after it.
Scene2D theLoadingScene;
DemoEngine theEngine;

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
constexpr int kColourBits = 32;

// The show's picture when the window is not its size (after the engine, so it goes first).
Canvas theCanvas;

// The keys of the current pass: held ones and quick taps since the last pass.
bool passKeys[256] = {};
bool passPresses[256] = {};

}  // namespace

Scene2D& loadingScene() { return theLoadingScene; }
DemoEngine& engine() { return theEngine; }

bool renderStep(const FrameTime& now) {
    theCanvas.begin();
    theEngine.render(now);
    theEngine.playEvents(now);
    presentPicture();
    return true;
}

void presentPicture() {
    if (!theCanvas.active()) return;
    int w = 0, h = 0;
    platform::windowSize(w, h);
    theCanvas.present(w, h);
}

namespace {
// What the loading picture and the first frames put on screen: the canvas when there is one.
void showFrame() {
    presentPicture();
    platform::swapBuffers();
    theCanvas.begin();
}
}  // namespace

void pacedTicksUntil(const FrameTime& now, bool& done) {
    if (theEngine.pacedUpdatesUntil(now)) done = true;
}

void showLoadingScreen() {
    Scene2D& scene = theLoadingScene;
    scene.init(kScreenW, kScreenH);
    scene.loadSceneFile(files::programDataFile("escena/load.z2d").c_str());   // the show's, or the program's
    const int w = kScreenW / 3;
    const int h = int(kScreenH / 1.4);
    const int x = int(kScreenW / 1.6);
    const int y = int(kScreenH / 3.6);
    for (int slot = 0; slot < 2; ++slot) {
        scene.setSlotOpacity(1.0f, slot);
        scene.setSlotSize(w, h, slot);
        scene.setSlotPosition(x, y, 0, slot);
    }
    theCanvas.begin();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    showFrame();
    // A transparent black quad over the cleared frame, then the picture's sprites.
    beginOrtho(kScreenW, kScreenH, -1, 1);
    glColor4f(0, 0, 0, 0);
    drawQuad(0, 0, kScreenW, kScreenH);
    endOrtho();
    scene.draw();
    showFrame();
}

namespace {

// The project script's folder becomes the show's folder; the file is then read by its name.
// Says which file it looked for, and where, when there is none.
bool enterShowFolder(const Options& options) {
    std::string file = options.script.empty() ? "demotest.xml" : options.script;
    const size_t slash = file.find_last_of('/');
    if (slash != std::string::npos) {
        const std::string folder = file.substr(0, slash + 1);
        if (chdir(folder.c_str()) != 0) {
            platform::warn("lumo", "no project script: cannot enter the folder %s", folder.c_str());
            return false;
        }
        file = file.substr(slash + 1);
    }
    if (file.empty() || file.size() > size_t(SCRIPT_FILE_MAX)) {
        platform::warn("lumo", "no project script: \"%s\" is not a file name", options.script.c_str());
        return false;
    }
    std::memcpy(theEngine.scriptFile, file.c_str(), file.size() + 1);
    if (access(file.c_str(), R_OK) != 0) {
        char here[4096] = "this folder";
        if (!getcwd(here, sizeof here)) std::strcpy(here, "this folder");
        platform::warn("lumo", "no project script: looked for %s in %s", file.c_str(), here);
        return false;
    }
    uint64_t size = 0;
    std::string why;   // a folder, a device or a FIFO: named, and not read
    if (!files::checkRegularFile(file, files::limitOf(files::Kind::Script).maxBytes, size, why)) {
        const std::string& named = options.script.empty() ? file : options.script;
        platform::warn("lumo", "no project script: %s: %s", named.c_str(), why.c_str());
        return false;
    }
    return true;
}

// The window the options ask for, and the size the show's picture is drawn at:
//   no option        full screen in an 800 x 600 mode, asking for a window without one (as always);
//   --fullscreen     the desktop's own size, never asking;
//   --windowed/--size a window the user may resize;
//   --capture        an off-screen window of --size.
// The picture is the largest 4:3 rectangle inside the window (with --fullscreen --size, inside
// the size asked for); when it is not the window's size, or the window may change size, it is
// drawn on a canvas and scaled into the window with black bars.
bool openShowWindow(const char* title, const Options& options, int& pictureWidth, int& pictureHeight) {
    using platform::WindowMode;
    const bool capturing = !options.capture.empty();
    const bool sized = options.width > 0;
    WindowMode mode = WindowMode::ModeFullscreen;
    if (capturing)
        mode = WindowMode::Fixed;
    else if (options.fullscreen)
        mode = WindowMode::DesktopFullscreen;
    else if (options.windowed || sized)
        mode = WindowMode::Resizable;
    const int width = sized && mode != WindowMode::DesktopFullscreen ? options.width : kScreenW;
    const int height = sized && mode != WindowMode::DesktopFullscreen ? options.height : kScreenH;
    if (!platform::openWindow(title, width, height, kColourBits, mode)) return false;

    int windowWidth = 0, windowHeight = 0;
    platform::windowSize(windowWidth, windowHeight);
    const bool pictureAsked = sized && mode == WindowMode::DesktopFullscreen;
    const LetterBox box = fitFourThree(pictureAsked ? options.width : windowWidth,
                                       pictureAsked ? options.height : windowHeight);
    pictureWidth = box.width > 0 ? box.width : kScreenW;
    pictureHeight = box.height > 0 ? box.height : kScreenH;
    const bool scaled = pictureWidth != windowWidth || pictureHeight != windowHeight;
    if (scaled || mode == WindowMode::Resizable) {
        if (!theCanvas.setup(pictureWidth, pictureHeight)) {
            pictureWidth = windowWidth;
            pictureHeight = windowHeight;
        }
    }
    return true;
}

}  // namespace

int runShow(uint32_t expectedScriptSum) { return runShow(expectedScriptSum, Options{}); }

int runShow(uint32_t expectedScriptSum, const Options& options) {
    using startup_times::Span;
    using startup_times::Stage;
    startup_times::enabled();   // LUMO_TIMING's clock starts here
    const bool capturing = !options.capture.empty();
    if (capturing && !capture_run::prepare(options)) return 1;
    if (!enterShowFolder(options)) return 255;
    const char* scriptFile = theEngine.scriptFile;
    // The built-in sum belongs to the shipped script: an author's own script, or the author
    // mode, is not held to it.
    const bool checkSum = options.script.empty() && !options.author;
    {
        Span script(Stage::Script);
        if (checkSum && !theEngine.verifyScript(scriptFile, expectedScriptSum)) return 255;
        theEngine.loadProjectHeader(scriptFile);
    }
    if (options.haveStart) theEngine.startTime = options.start;
    if (capturing && options.haveFrom) theEngine.startTime = options.from;
    if (options.noSound) setenv("SDL_AUDIODRIVER", "dummy", 1);

    char windowTitle[200];
    std::snprintf(windowTitle, sizeof windowTitle, "%s%s", theEngine.demoName, options.author ? " - author mode" : "");

    const bool english = options.english >= 0
                             ? options.english == 1
                             : platform::messageBox("English text?", "Language", platform::Buttons::YesNo,
                                                    platform::Icon::Question,
                                                    platform::Answer::No) == platform::Answer::Yes;
    if (english) theEngine.scroller.useEnglish();

    int pictureWidth = 0, pictureHeight = 0;
    {
        Span window(Stage::Window);
        if (!openShowWindow(windowTitle, options, pictureWidth, pictureHeight)) return 0;
        platform::setVsync(options.vsync && !capturing);
        showLoadingScreen();
    }
    theEngine.initialise(float(pictureWidth), float(pictureHeight), kColourBits);
    theEngine.setLoop(!capturing);

    theEngine.render(theEngine.frameTime());
    showFrame();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    showFrame();

    {
        Span script(Stage::Script);
        theEngine.loadEffectList(scriptFile);
    }
    {
        // Everything the timeline draws, drawn once off the show's frames (first use is slow).
        Span warmUp(Stage::WarmUp);
        theEngine.warmUpDrawing();
    }
    {
        Span music(Stage::Music);
        theEngine.startMusic(0);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    theEngine.tickRate = SHOW_TICK_RATE;
    if (options.author && !capturing) author::begin(theEngine);
    if (capturing) {
        const int status = capture_run::run(options);
        theEngine.shutdown();
        theCanvas.release();
        platform::closeWindow();
        return status;
    }

    bool done = false;
    int exitCode = 0;
    while (!done) {
        bool quit = false;
        if (platform::pumpMessage(quit, exitCode)) {
            if (quit) done = true;
            continue;
        }
        // The pass's one time, from the show's one source (the author's clock, the music, or the
        // clock without music).
        const double clockMs = platform::tickMs();
        const FrameTime now = theEngine.clockNow(clockMs);
        if (platform::active && !renderStep(now)) {
            done = true;
            continue;
        }
        if (options.author && platform::active) {
            int w = 0, h = 0;
            platform::windowSize(w, h);
            author::afterRender(theEngine, now, clockMs, w, h);
        }
        platform::takeKeyPresses(passKeys, passPresses);
        if (passKeys[platform::VK_ESCAPE]) {
            done = true;
        } else {
            platform::swapBuffers();
            startup_times::firstFrame();
            theEngine.handleKeys(passKeys, passPresses);
            if (options.author) author::frame(theEngine, passKeys, passPresses, clockMs);
            pacedTicksUntil(theEngine.frameTime(), done);
        }
    }

    theEngine.shutdown();
    theCanvas.release();
    platform::closeWindow();
    return exitCode;
}
