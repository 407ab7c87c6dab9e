// The 3D scene engine's plain C interface: seventeen calls and a few optional ones. The show
// drives the library through these alone; the library reads its own part of the project
// script and draws into whatever GL context is current.
#pragma once

#include <math.h>

#if defined(__GNUC__)
#define ZYL_API __attribute__((visibility("default")))
#define ZYL_OPTIONAL __attribute__((weak))
#else
#define ZYL_API
#define ZYL_OPTIONAL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// What zylGetThingType answers; any other value means "nothing the show can switch".
enum ZylThingType {
    ZYL_THING_NONE = 0,
    ZYL_THING_SCENE = 1,
    ZYL_THING_CAMERA = 2,
    ZYL_THING_OBJECT = 3,
    ZYL_THING_EMITTER = 4,
    ZYL_THING_ANIM_REGION = 5,
};

ZYL_API void zylInitFrameWork(void);
ZYL_API void zylSetInterActive(unsigned char on);
ZYL_API void zylParseXMLScript(const char* fileName);
ZYL_API void zylPreCacheAll(void);
ZYL_API void zylEnableScene(const char* sceneName);
ZYL_API void zylSetActiveCamera(const char* cameraName);
ZYL_API void zylDefineViewRect(float x, float y, float width, float height, float ratio);
ZYL_API void zylRender(int mode);
ZYL_API void zylUpdate(void);
ZYL_API int zylGetThingType(const char* name);
ZYL_API void zylEnableEmitter(const char* name, unsigned char on);
ZYL_API void zylEnableAnimRegion(const char* regionName);
ZYL_API void zylEnableCameraHit(void);
ZYL_API void zylDefineThingFPS(const char* name, float fps);
ZYL_API void zylSetFrameSpeed(const char* name, int speed);
ZYL_API void zylSetFrameHoop(const char* name, int value);
ZYL_API void zylKill(void);

// Optional calls: a scene engine may leave them out, so the show checks each one's address
// before calling it (a missing one is null).
//
// Every scene back as reading the script left it: the first scene selected, no camera chosen,
// every clock at 0 with the script's rates, objects, emitters and regions as read, particles
// re-seeded, no camera hit.
ZYL_API void zylResetState(void) ZYL_OPTIONAL;
// The show's time in seconds. Once it has been given (after reading the script or a reset, the
// clocks stand at show time 0), zylUpdate advances every clock to the latest time given
// (forwards only); until then each zylUpdate advances them by one nominal frame (1/60 s): the
// engine reads no clock of its own.
// The clocks step on a grid of ZYL_STEPS_PER_SECOND steps a second of show time (each step the
// same length), so a time gives the same state however the updates fell; a host that sets a
// clock's rate as time goes (a "scene:NAME.speed" track) sets it at each step's start and hands
// over the steps' times one by one.
ZYL_API void zylSetShowTime(double seconds) ZYL_OPTIONAL;
#define ZYL_STEPS_PER_SECOND 600
// The last step of that grid at or before a show time (clamped to 0..1e9 s; a time a hair below
// a step, as n / fps may land, counts as on it).
static inline long long zylStepAt(double seconds) {
    const double bounded = seconds > 0 ? (seconds < 1e9 ? seconds : 1e9) : 0;
    return (long long)floor(bounded * ZYL_STEPS_PER_SECOND + 1e-6);
}
// The name of the camera the selected scene is drawn through: the camera last selected where it
// applies to the scene (the scene's own of that name, or one made for every scene), else the
// scene's own first camera; "" when the scene has no camera (its default view) or no scene is
// selected. The text stays valid until the next parse or zylKill.
ZYL_API const char* zylCameraInUse(void) ZYL_OPTIONAL;
// A parameter the show's tracks drive, named as the track is: "cam:NAME.fov" (degrees, in place
// of the path's), "cam:NAME.x" ".y" ".z" (an offset to the camera's path: eye and target move
// together), "cam:NAME.roll" (degrees added); "obj:NAME.x" ".y" ".z" (added to the position),
// ".rx" ".ry" ".rz" (degrees added to the rotation), ".scale" (times the size) for objects,
// models and the named nodes of a model (moved in their parent's space); "emit:NAME.rate"
// (births a second, in place of the script's); "scene:NAME.speed" (times the scene clock's
// rate). Every thing of that name is set. NaN gives the parameter back to the script. Returns 1
// when the name reaches something, 0 otherwise. Allocates nothing: it may be called every frame.
ZYL_API int zylSetParam(const char* name, float value) ZYL_OPTIONAL;

// The name of the selected scene ("" when none is): a host that draws another scene between
// frames (a warm-up) selects this one again afterwards. Valid until the next parse or zylKill.
ZYL_API const char* zylSceneInUse(void) ZYL_OPTIONAL;
// Checking a script without drawing it (no engine, no GL context needed): reads the engine3D
// section of fileName as zylParseXMLScript would, and hands every message it would print to
// `report` instead (line 0: the message belongs to no single line; isError 0: a remark, not a
// fault). Then, when `thing` is given, calls it once for each named thing of the section with
// the type zylGetThingType would answer after a parse. Returns the number of faults reported.
// Reads the engine3D section from `size` bytes of the script's text, as zylParseXMLScript reads
// it from the file: the show reads its script once and hands every reader the same bytes, so a
// save in progress cannot give the sections two different files. `fileName` names the script in
// messages, and files the section names are found beside it.
ZYL_API void zylParseXMLText(const char* fileName, const char* text, unsigned long size) ZYL_OPTIONAL;
typedef void (*ZylCheckReport)(int line, int isError, const char* text, void* user);
typedef void (*ZylCheckThing)(const char* name, int thingType, void* user);
ZYL_API int zylCheckXMLScript(const char* fileName, ZylCheckReport report, ZylCheckThing thing,
                              void* user) ZYL_OPTIONAL;
// As zylCheckXMLScript, and then, when `model` is given, calls it once for each <model> read,
// in the order of the script: the element's line, its file as written, the box around the
// file's meshes in the file's own units (low and high corners, x y z; both 0 for a file without
// vertices) and the scale it is drawn at (x y z: its `scale`, times what `fit` makes of it).
typedef void (*ZylCheckModel)(int line, const char* file, const float* low, const float* high,
                              const float* scale, void* user);
// The words of the engine3D section: `word` is called once for each element the reader knows,
// with a null attribute, then once for each attribute it reads of that element.
typedef void (*ZylScriptWord)(const char* element, const char* attribute, void* user);
ZYL_API void zylScriptWords(ZylScriptWord word, void* user) ZYL_OPTIONAL;
ZYL_API int zylCheckXMLScriptModels(const char* fileName, ZylCheckReport report, ZylCheckThing thing,
                                    ZylCheckModel model, void* user) ZYL_OPTIONAL;

#ifdef __cplusplus
}
#endif
