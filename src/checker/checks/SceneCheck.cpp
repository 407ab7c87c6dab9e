// The engine3D section, checked by the scene engine itself: its messages become the checker's,
// and its names tell which FX entries address something.
#include "checker/Sections.h"
#include "scene3d/zylEngine.h"

namespace checker {

namespace {

struct SceneSink {
    CheckedScript* script;
    CheckReport* report;
    int sectionLine;
};

void onReport(int line, int isError, const char* text, void* user) {
    SceneSink& sink = *static_cast<SceneSink*>(user);
    sink.report->add(line > 0 ? line : sink.sectionLine, isError != 0, text);
}

void onThing(const char* name, int type, void* user) {
    SceneSink& sink = *static_cast<SceneSink*>(user);
    sink.script->things.emplace(name, type);
}

}  // namespace

void checkScene3D(const char* path, int sectionLine, CheckedScript& script, CheckReport& report) {
    if (!zylCheckXMLScript) {   // an optional call: a scene engine may not offer it
        report.warning(sectionLine, "this scene engine cannot check its section: engine3D and the 3D entries "
                                    "of the timeline are not checked");
        return;
    }
    SceneSink sink = {&script, &report, sectionLine};
    zylCheckXMLScript(path, onReport, onThing, &sink);
    script.thingsKnown = !script.things.empty();
}

}  // namespace checker
