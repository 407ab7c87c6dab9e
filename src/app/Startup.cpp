// The start-up sequence, the one main loop and the orderly shutdown.
#include "app/Startup.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "twod/Scene2D.h"

namespace {

// Built before the engine and destroyed after it.
Scene2D theLoadingScene;
DemoEngine theEngine;

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
constexpr int kColourBits = 32;

// Milliseconds of the last paced update; "long ago" at start, so the first pass updates.
double lastTickTime = -1e12;

// The keys of the current pass: held ones and quick taps since the last pass.
bool passKeys[256] = {};

}  // namespace

Scene2D& loadingScene() { return theLoadingScene; }
DemoEngine& engine() { return theEngine; }

bool renderStep() {
    theEngine.render();
    theEngine.playEvents();
    return true;
}

bool pacedTick(double nowMs, bool& done) {
    const double elapsed = nowMs - lastTickTime;
    const double interval = theEngine.tickRate > 0 ? 1000.0 / theEngine.tickRate : 1e300;
    if (interval > elapsed) return false;
    if (theEngine.checkMusicEnd()) done = true;
    theEngine.update();
    lastTickTime = nowMs;
    return true;
}

void showLoadingScreen() {
    Scene2D& scene = theLoadingScene;
    scene.init(kScreenW, kScreenH);
    scene.loadSceneFile("escena/load.z2d");
    const int w = kScreenW / 3;
    const int h = int(kScreenH / 1.4);
    const int x = int(kScreenW / 1.6);
    const int y = int(kScreenH / 3.6);
    for (int slot = 0; slot < 2; ++slot) {
        scene.setSlotOpacity(1.0f, slot);
        scene.setSlotSize(w, h, slot);
        scene.setSlotPosition(x, y, 0, slot);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    platform::swapBuffers();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kScreenW, 0, kScreenH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(kScreenW, 0, 0);
    glVertex3f(kScreenW, kScreenH, 0);
    glVertex3f(0, kScreenH, 0);
    glEnd();
    scene.draw();
    platform::swapBuffers();
}

int runShow(uint32_t expectedScriptSum) {
    if (!theEngine.verifyScript("demotest.xml", expectedScriptSum)) return 255;
    theEngine.loadProjectHeader("demotest.xml");

    char windowTitle[200];
    std::strncpy(windowTitle, theEngine.demoName, sizeof windowTitle - 1);
    windowTitle[sizeof windowTitle - 1] = '\0';

    if (platform::messageBox("English text?", "Language", platform::Buttons::YesNo,
                             platform::Icon::Question, platform::Answer::No) == platform::Answer::Yes)
        theEngine.scroller.useEnglish();

    if (!platform::openWindow(windowTitle, kScreenW, kScreenH, kColourBits, true)) return 0;
    showLoadingScreen();
    theEngine.initialise(float(kScreenW), float(kScreenH), kColourBits);
    theEngine.setLoop(true);

    theEngine.render();
    platform::swapBuffers();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    platform::swapBuffers();

    theEngine.loadEffectList("demotest.xml");
    theEngine.startMusic(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    theEngine.tickRate = SHOW_TICK_RATE;

    bool done = false;
    int exitCode = 0;
    while (!done) {
        bool quit = false;
        if (platform::pumpMessage(quit, exitCode)) {
            if (quit) done = true;
            continue;
        }
        if (platform::active && !renderStep()) {
            done = true;
            continue;
        }
        platform::takeKeyPresses(passKeys);
        if (passKeys[platform::VK_ESCAPE]) {
            done = true;
        } else {
            platform::swapBuffers();
            theEngine.handleKeys(passKeys);
            pacedTick(platform::tickMs(), done);
        }
    }

    theEngine.shutdown();
    platform::closeWindow();
    return exitCode;
}
