#include "support/recording/RecordingSceneEngine.h"

#include <sstream>

#include "scene3d/zylEngine.h"

namespace recording {

namespace {
std::map<std::string, int>& types() {
    static std::map<std::string, int> t;
    return t;
}

}  // namespace

// What zylCameraInUse answers: the camera set for the selected scene.
std::map<std::string, std::string>& sceneCameras() {
    static std::map<std::string, std::string> c;
    return c;
}
std::string& selectedScene() {
    static std::string s;
    return s;
}

std::function<void(int)> onRender;
double showTime = -1;
std::string sceneText;

std::string Call::str() const {
    std::ostringstream s;
    s << fn << "(";
    bool first = true;
    if (!text.empty()) {
        s << text;
        first = false;
    }
    for (double n : numbers) {
        if (!first) s << ",";
        s << n;
        first = false;
    }
    s << ")";
    return s.str();
}

std::vector<Call>& calls() {
    static std::vector<Call> c;
    return c;
}

void reset() {
    calls().clear();
    types().clear();
    sceneCameras().clear();
    selectedScene().clear();
    showTime = -1;
    sceneText.clear();
}

void setThingType(const std::string& name, int type) { types()[name] = type; }
void setSceneCamera(const std::string& scene, const std::string& camera) { sceneCameras()[scene] = camera; }

std::vector<std::string> trace(const std::vector<std::string>& only) {
    std::vector<std::string> out;
    for (const Call& c : calls()) {
        bool keep = only.empty();
        for (const std::string& f : only) keep = keep || c.fn == f;
        if (keep) out.push_back(c.str());
    }
    return out;
}

}  // namespace recording


extern "C" {
void zylInitFrameWork(void) { recording::calls().push_back({"zylInitFrameWork", "", {}}); }
void zylSetInterActive(unsigned char on) { recording::calls().push_back({"zylSetInterActive", "", {double(on)}}); }
void zylParseXMLScript(const char* f) { recording::calls().push_back({"zylParseXMLScript", f ? f : "", {}}); }
void zylParseXMLText(const char* f, const char* text, unsigned long size) {
    recording::calls().push_back({"zylParseXMLText", f ? f : "", {}});
    recording::sceneText.assign(text ? text : "", text ? size_t(size) : 0);
}
void zylPreCacheAll(void) { recording::calls().push_back({"zylPreCacheAll", "", {}}); }
void zylEnableScene(const char* n) {
    recording::calls().push_back({"zylEnableScene", n ? n : "", {}});
    recording::selectedScene() = n ? n : "";
}
// Asked, not told: kept out of the traces.
const char* zylCameraInUse(void) {
    const auto it = recording::sceneCameras().find(recording::selectedScene());
    return it == recording::sceneCameras().end() ? "" : it->second.c_str();
}
const char* zylSceneInUse(void) { return recording::selectedScene().c_str(); }
void zylSetActiveCamera(const char* n) { recording::calls().push_back({"zylSetActiveCamera", n ? n : "", {}}); }
void zylDefineViewRect(float x, float y, float w, float h, float r) {
    recording::calls().push_back({"zylDefineViewRect", "", {x, y, w, h, r}});
}
void zylRender(int mode) {
    recording::calls().push_back({"zylRender", "", {double(mode)}});
    static int renders = 0;
    ++renders;
    if (recording::onRender) recording::onRender(renders);
}
void zylUpdate(void) { recording::calls().push_back({"zylUpdate", "", {}}); }
int zylGetThingType(const char* n) {
    recording::calls().push_back({"zylGetThingType", n ? n : "", {}});
    auto it = recording::types().find(n ? n : "");
    return it == recording::types().end() ? 0 : it->second;
}
void zylEnableEmitter(const char* n, unsigned char on) {
    recording::calls().push_back({"zylEnableEmitter", n ? n : "", {double(on)}});
}
void zylEnableAnimRegion(const char* n) { recording::calls().push_back({"zylEnableAnimRegion", n ? n : "", {}}); }
void zylEnableCameraHit(void) { recording::calls().push_back({"zylEnableCameraHit", "", {}}); }
void zylDefineThingFPS(const char* n, float fps) {
    recording::calls().push_back({"zylDefineThingFPS", n ? n : "", {fps}});
}
void zylSetFrameSpeed(const char* n, int s) { recording::calls().push_back({"zylSetFrameSpeed", n ? n : "", {double(s)}}); }
void zylSetFrameHoop(const char* n, int v) { recording::calls().push_back({"zylSetFrameHoop", n ? n : "", {double(v)}}); }
void zylKill(void) { recording::calls().push_back({"zylKill", "", {}}); }
void zylResetState(void) { recording::calls().push_back({"zylResetState", "", {}}); }
// Handed every frame: kept aside rather than recorded, so traces stay about what the show asks.
void zylSetShowTime(double seconds) { recording::showTime = seconds; }
// Recorded with its value (NaN: handed back); it reaches a thing when the part between ':' and
// the last '.' has a thing type set.
int zylSetParam(const char* name, float value) {
    const std::string n = name ? name : "";
    recording::calls().push_back({"zylSetParam", n, {double(value)}});
    const size_t colon = n.find(':'), dot = n.rfind('.');
    if (colon == std::string::npos || dot == std::string::npos || dot < colon) return 0;
    return recording::types().count(n.substr(colon + 1, dot - colon - 1)) ? 1 : 0;
}
}
