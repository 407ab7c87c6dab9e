// The seventeen exported calls. Each forwards to the one engine made by zylInitFrameWork; before
// it and after zylKill every call does nothing (zylGetThingType answers 0).
#include "scene3d/zylEngine.h"

#include "Engine.h"

namespace {

zyl::Engine* engine = nullptr;

}  // namespace

extern "C" {

void zylInitFrameWork(void) {
    if (!engine) engine = new zyl::Engine();
}

void zylSetInterActive(unsigned char on) {
    if (engine) engine->setInteractive(on != 0);
}

void zylParseXMLScript(const char* fileName) {
    if (engine) engine->parse(fileName);
}

void zylPreCacheAll(void) {
    if (engine) engine->precache();
}

void zylEnableScene(const char* sceneName) {
    if (engine) engine->enableScene(sceneName);
}

void zylSetActiveCamera(const char* cameraName) {
    if (engine) engine->setActiveCamera(cameraName);
}

void zylDefineViewRect(float x, float y, float width, float height, float ratio) {
    if (engine) engine->setViewRect(x, y, width, height, ratio);
}

void zylRender(int mode) {
    if (engine) engine->render(mode);
}

void zylUpdate(void) {
    if (engine) engine->update();
}

void zylResetState(void) {
    if (engine) engine->resetState();
}

void zylSetShowTime(double seconds) {
    if (engine) engine->setShowTime(seconds);
}

int zylGetThingType(const char* name) { return engine ? engine->thingType(name) : 0; }

void zylEnableEmitter(const char* name, unsigned char on) {
    if (engine) engine->enableEmitter(name, on != 0);
}

void zylEnableAnimRegion(const char* regionName) {
    if (engine) engine->enableRegion(regionName);
}

void zylEnableCameraHit(void) {
    if (engine) engine->cameraHit();
}

void zylDefineThingFPS(const char* name, float fps) {
    if (engine) engine->setThingFps(name, fps);
}

void zylSetFrameSpeed(const char* name, int speed) {
    if (engine) engine->setFrameSpeed(name, speed);
}

void zylSetFrameHoop(const char* name, int value) {
    if (engine) engine->setFrameHoop(name, value);
}

void zylKill(void) {
    delete engine;
    engine = nullptr;
}

}  // extern "C"
