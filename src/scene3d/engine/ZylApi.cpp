// The seventeen exported calls. Each forwards to the one engine made by zylInitFrameWork; before
// it and after zylKill every call does nothing (zylGetThingType answers 0).
#include "scene3d/zylEngine.h"

#include "model/Model.h"
#include "script/Attributes.h"
#include "script/Words.h"
#include "Engine.h"
#include "model/Model.h"

namespace {

// The one engine behind every exported call. It is null until zylInitFrameWork and again after
// zylKill, and each call tests it before use.
zyl::Engine* engine = nullptr;

// Carries the caller's report callback and user pointer through setReportSink's single void* slot,
// and counts the errors seen while a script is checked.
struct CheckSink {
    ZylCheckReport report;
    void* user;
    int faults;
};

// Each error is counted before it is passed on, so the fault count stays right even when the
// caller gave no report callback. isError becomes 1 or 0 for the C side.
void forwardReport(int line, bool isError, const char* text, void* user) {
    CheckSink& sink = *static_cast<CheckSink*>(user);
    if (isError) ++sink.faults;
    if (sink.report) sink.report(line, isError ? 1 : 0, text, sink.user);
}

// Reports each named thing with the type the checked engine gives its name, and skips unnamed
// ones. For each scene it reports the scene, then each object followed by its model's nodes, then
// the emitters. After all scenes come every camera, then every region.
void tellThings(const zyl::Engine& checked, ZylCheckThing thing, void* user) {
    const zyl::World& w = checked.world();
    auto tell = [&](const zyl::Name& n) {
        if (!n.empty()) thing(n.text, checked.thingType(n.text), user);
    };
    for (const zyl::Scene& s : w.scenes) {
        tell(s.name);
        for (const zyl::Object& o : s.objects) {
            tell(o.name);
            // A model's named nodes are objects too (regions show them, tracks move them).
            if (o.model)
                for (const zyl::ModelNode& node : o.model->file->nodes) tell(node.name);
        }
        for (const zyl::Emitter& e : s.emitters) tell(e.name);
    }
    for (const zyl::Camera& c : w.cameras) tell(c.name);
    for (const zyl::Region& r : w.regions) tell(r.name);
}

// Every <model> read, in the script's order (scenes, then their elements), with its box.
void tellModels(const zyl::Engine& checked, ZylCheckModel model, void* user) {
    for (const zyl::Scene& s : checked.world().scenes)
        for (const zyl::Object& o : s.objects) {
            if (!o.model) continue;
            const zyl::Model& m = *o.model->file;
            // Flattened into plain arrays so the C callback gets float pointers; the arrays live
            // only for that callback.
            const float low[3] = {m.low.x, m.low.y, m.low.z}, high[3] = {m.high.x, m.high.y, m.high.z};
            const float scale[3] = {o.scale.x, o.scale.y, o.scale.z};
            model(o.model->line, o.model->fileName.c_str(), low, high, scale, user);
        }
}

}  // namespace

extern "C" {

void zylInitFrameWork(void) {
    // A second call keeps the existing engine and whatever it has already parsed.
    if (!engine) engine = new zyl::Engine();
}

void zylSetInterActive(unsigned char on) {
    if (engine) engine->setInteractive(on != 0);
}

void zylParseXMLScript(const char* fileName) {
    if (engine) engine->parse(fileName);
}

void zylParseXMLText(const char* fileName, const char* text, unsigned long size) {
    // A null text is ignored. The C length is widened to size_t for the engine.
    if (engine && text) engine->parse(fileName, text, size_t(size));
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

// Gives 1 only when an engine exists and setParam reports success, otherwise 0.
int zylSetParam(const char* name, float value) { return engine && engine->setParam(name, value) ? 1 : 0; }

// Before init or after kill the answer is an empty string, never null.
const char* zylCameraInUse(void) { return engine ? engine->cameraInUseName() : ""; }

const char* zylSceneInUse(void) { return engine ? engine->sceneInUseName() : ""; }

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

int zylCheckXMLScript(const char* fileName, ZylCheckReport report, ZylCheckThing thing, void* user) {
    // The same check, with no model callback.
    return zylCheckXMLScriptModels(fileName, report, thing, nullptr, user);
}

int zylCheckXMLScriptModels(const char* fileName, ZylCheckReport report, ZylCheckThing thing, ZylCheckModel model,
                            void* user) {
    CheckSink sink = {report, user, 0};
    // A local engine, apart from the global one, so checking a script never disturbs the running
    // show.
    zyl::Engine checked;   // never precached: it owns no GL object, so it needs no context
    // The sink is installed only around the parse and removed right after. It points at a stack
    // local, so no later report may reach it.
    zyl::setReportSink(forwardReport, &sink);
    checked.parse(fileName);
    zyl::setReportSink(nullptr, nullptr);
    if (thing) tellThings(checked, thing, user);
    if (model) tellModels(checked, model, user);
    // The count holds errors only; 0 means the script parsed without errors, warnings or not.
    return sink.faults;
}

// For each element it makes one call with a null attribute to name the element, then one call per
// attribute. A null callback means nothing is reported.
void zylScriptWords(ZylScriptWord word, void* user) {
    size_t count = 0;
    const zyl::ElementWords* rows = zyl::allWords(count);
    for (size_t i = 0; i < count && word; ++i) {
        word(rows[i].element, nullptr, user);
        for (size_t k = 0; k < rows[i].count; ++k) word(rows[i].element, rows[i].attributes[k], user);
    }
}

void zylKill(void) {
    // Deleting null does nothing, so a second zylKill is harmless; a later zylInitFrameWork builds
    // a fresh engine.
    delete engine;
    engine = nullptr;
}

}  // extern "C"
