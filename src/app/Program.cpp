// The program's start-up sequence, its one frame, the main loop and the orderly shutdown.
#include "app/Program.h"

#include <GL/gl.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/LiveTransport.h"
#include "app/Options.h"
#include "engine/script/ScriptCopy.h"
#include "files/ShowFolder.h"
#include "fx/OrthoPass.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/StartupTimes.h"

namespace {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
constexpr int kColourBits = 32;

}  // namespace

void Program::presentPicture() {
    if (!canvas.active()) return;
    int w = 0, h = 0;
    platform::windowSize(w, h);
    canvas.present(w, h);
}

// What the loading picture and the first frames put on screen: the canvas when there is one.
void Program::showPicture() {
    presentPicture();
    platform::swapBuffers();
    canvas.begin();
}

void Program::showLoadingScreen() {
    Scene2D& scene = loadingScene;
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
    canvas.begin();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    showPicture();
    // A transparent black quad over the cleared frame, then the picture's sprites.
    beginOrtho(kScreenW, kScreenH, -1, 1);
    glColor4f(0, 0, 0, 0);
    drawQuad(0, 0, kScreenW, kScreenH);
    endOrtho();
    scene.draw();
    showPicture();
}

// The project script's folder becomes the show's folder; the file is then read by its name.
// Says which file it looked for, and where, when there is none.
bool Program::enterShowFolder(const Options& options) {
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
    std::memcpy(engine.scriptFile, file.c_str(), file.size() + 1);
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
//   fixed            (a capture, the benchmarks) a window of --size, off screen for a capture.
// The picture is the largest 4:3 rectangle inside the window (with --fullscreen --size, inside
// the size asked for); when it is not the window's size, or the window may change size, it is
// drawn on a canvas and scaled into the window with black bars.
bool Program::openShowWindow(const char* title, const Options& options, Screen screen, int& pictureWidth,
                             int& pictureHeight) {
    using platform::WindowMode;
    const bool sized = options.width > 0;
    WindowMode mode = WindowMode::ModeFullscreen;
    if (screen == Screen::FixedWindow)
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
        if (!canvas.setup(pictureWidth, pictureHeight)) {
            pictureWidth = windowWidth;
            pictureHeight = windowHeight;
        }
    }
    return true;
}

int Program::start(const Options& options, uint32_t expectedScriptSum, Screen screen) {
    using startup_times::Span;
    using startup_times::Stage;
    startup_times::enabled();   // LUMO_TIMING's clock starts here
    const bool fixed = screen == Screen::FixedWindow;
    if (!enterShowFolder(options)) return 255;
    author = options.author && !fixed;
    // The built-in sum belongs to the shipped script: an author's own script, or the author
    // mode, is not held to it.
    const bool checkSum = options.script.empty() && !options.author;
    script::Copy copy;   // the one read of the script: every section is loaded from it
    {
        Span script(Stage::Script);
        std::string error;
        const bool read = script::readCopy(engine.scriptFile, copy, error);
        if (checkSum && !engine.verifyScript(copy.bytes, expectedScriptSum)) return 255;
        if (!read) {
            platform::warn("script", "%s", error.c_str());
            platform::messageBox("Fatal Error :\n Script File information appears to be CORRUPT or INCORRECT",
                                 "XML parser Error", platform::Buttons::Ok, platform::Icon::Information);
            return 255;
        }
    }
    if (fixed && options.haveFrom)
        engine.startTimeAsked = options.from;
    else if (options.haveStart)
        engine.startTimeAsked = options.start;
    if (options.noSound) setenv("SDL_AUDIODRIVER", "dummy", 1);

    // After the header (the window takes its name): the language, the window, the loading picture.
    const auto openWindow = [&] {
        char windowTitle[200];
        std::snprintf(windowTitle, sizeof windowTitle, "%s%s", engine.demoName, author ? " - author mode" : "");
        const bool english = options.english >= 0
                                 ? options.english == 1
                                 : platform::messageBox("English text?", "Language", platform::Buttons::YesNo,
                                                        platform::Icon::Question,
                                                        platform::Answer::No) == platform::Answer::Yes;
        if (english) engine.scroller.useEnglish();
        int pictureWidth = 0, pictureHeight = 0;
        {
            Span window(Stage::Window);
            if (!openShowWindow(windowTitle, options, screen, pictureWidth, pictureHeight)) return false;
            platform::setVsync(options.vsync && !fixed);
            showLoadingScreen();
        }
        engine.initialise(float(pictureWidth), float(pictureHeight), kColourBits);
        engine.setLoop(!fixed);
        return true;
    };
    if (!engine.loadShow(copy, openWindow)) return 0;
    engine.tickRate = 30;   // once loaded (see initialise)

    engine.render(engine.frameTime());
    showPicture();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    showPicture();
    if (warmUp != WarmUp::None) {
        // Everything the timeline draws, drawn once off the show's frames (first use is slow).
        Span warm(Stage::WarmUp);
        if (warmUp == WarmUp::Spread)
            engine.warmUpFirstScenes();
        else
            engine.warmUpDrawing();
    }
    {
        Span music(Stage::Music);
        engine.startMusic(0);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    engine.tickRate = SHOW_TICK_RATE;
    if (author) author::begin(authorState, engine);
    if (author && options.syncPort != 0) {
        sync = std::make_unique<SyncLink>(engine, authorState, tracks::SyncAddress{options.syncHost, options.syncPort});
        sync->start(platform::tickMs());
    }
    if (!fixed) live.open(options.osc, options.midi, options.midiPort);
    return STARTED;
}

bool Program::frame(FrameEnd end) {
    // The pass's one time, from the show's one source: the author's clock while it holds the
    // time, the music, or the clock (real time, or the capture's frames) of a show without music.
    const double clockMs = platform::tickMs();
    if (live.active()) livePass(*this, clockMs);   // what performers sent shows in this frame
    const FrameTime now = engine.clockNow(clockMs);
    const bool done = engine.pacedUpdatesUntil(now);
    // The music may have come round in the paced updates: the picture is drawn at the time the
    // show stands at then.
    const FrameTime& at = engine.frameTime();
    const bool drawn = end == FrameEnd::ReadBack || platform::active;
    if (drawn) {
        canvas.begin();
        if (author) author::followMouse(engine, &canvas);   // iMouse: the button as the window saw it
        engine.render(at);
        engine.playEvents(at);
        presentPicture();
    }
    if (end == FrameEnd::ReadBack) return !done;
    if (author && drawn) {
        int w = 0, h = 0;
        platform::windowSize(w, h);
        author::afterRender(authorState, engine, at, clockMs, w, h);
    }
    platform::takeKeyPresses(passKeys, passPresses);
    if (passKeys[platform::VK_ESCAPE]) return false;
    platform::swapBuffers();
    startup_times::firstFrame();
    if (drawn && engine.warmUpQueue.pending()) {   // into what the next frame clears first
        canvas.begin();
        engine.warmUpStep();
    }
    engine.handleKeys(passKeys, passPresses);
    if (author) author::frame(authorState, engine, passKeys, passPresses, clockMs);
    if (sync) sync->poll(clockMs);
    return !done;
}

int Program::run() {
    for (;;) {
        bool quit = false;
        if (platform::pumpMessage(quit, exitCode)) {
            if (quit) return exitCode;
            continue;
        }
        if (!frame(FrameEnd::Shown)) return exitCode;
    }
}

void Program::stop() {
    sync.reset();
    engine.shutdown();
    canvas.release();
    platform::closeWindow();
}
