// The engine3D section, checked by the scene engine itself: its messages become the checker's,
// and its names tell which FX entries address something.
#include <algorithm>
#include <cmath>

#include "checker/Sections.h"
#include "checker/Vocabulary.h"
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

// Each model's size in its file's units and on screen, so an author finds its scale (or fit).
void onModel(int line, const char* file, const float* low, const float* high, const float* scale, void* user) {
    SceneSink& sink = *static_cast<SceneSink*>(user);
    const float side[3] = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
    float drawn = 0;
    for (int i = 0; i < 3; ++i) drawn = std::max(drawn, side[i] * std::fabs(scale[i]));
    sink.report->note(line,
                      "model '%s' measures %g x %g x %g in its file's units (from %g %g %g to %g %g %g); drawn, its "
                      "largest side is %g scene units (fit=\"SIZE\" makes it SIZE)",
                      file, double(side[0]), double(side[1]), double(side[2]), double(low[0]), double(low[1]),
                      double(low[2]), double(high[0]), double(high[1]), double(high[2]), double(drawn));
}

}  // namespace

void checkScene3D(const char* path, int sectionLine, CheckedScript& script, CheckReport& report) {
    if (!zylCheckXMLScript) {   // an optional call: a scene engine may not offer it
        report.warning(sectionLine, "this scene engine cannot check its section: engine3D and the 3D entries "
                                    "of the timeline are not checked");
        return;
    }
    SceneSink sink = {&script, &report, sectionLine};
    if (zylCheckXMLScriptModels) zylCheckXMLScriptModels(path, onReport, onThing, onModel, &sink);
    else zylCheckXMLScript(path, onReport, onThing, &sink);
    script.thingsKnown = !script.things.empty();
}

void sceneWords(Vocabulary& words) {
    words.element("engine3D", "engine3D");
    if (!zylScriptWords) return;   // an optional call: a scene engine may not offer it
    zylScriptWords(
        [](const char* element, const char* attribute, void* user) {
            ElementWords& e = static_cast<Vocabulary*>(user)->element("engine3D", element);
            if (attribute) e.attributes.push_back(attribute);
        },
        &words);
}

}  // namespace checker
