// Placeholder until the scene engine lands: every call does nothing.
#include "scene3d/zylEngine.h"

extern "C" {
void zylInitFrameWork(void) {}
void zylSetInterActive(unsigned char) {}
void zylParseXMLScript(const char*) {}
void zylPreCacheAll(void) {}
void zylEnableScene(const char*) {}
void zylSetActiveCamera(const char*) {}
void zylDefineViewRect(float, float, float, float, float) {}
void zylRender(int) {}
void zylUpdate(void) {}
int zylGetThingType(const char*) { return 0; }
void zylEnableEmitter(const char*, unsigned char) {}
void zylEnableAnimRegion(const char*) {}
void zylEnableCameraHit(void) {}
void zylDefineThingFPS(const char*, float) {}
void zylSetFrameSpeed(const char*, int) {}
void zylSetFrameHoop(const char*, int) {}
void zylKill(void) {}
}
