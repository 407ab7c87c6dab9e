// What the direct mode cannot show (README "What is drawn under and over the scene"): flashes and
// skins 1-15 the timeline starts are drawn under the 3D scene, so a scene that paints a
// background covers them, and skins 0 and 16 are not drawn at all. The timeline is walked as the
// show plays it: in list order (an entry due before the one above it waits for it), layer and
// r2txt entries switching the layered mode on and off, a 3D entry that names a scene putting it
// on screen (the first scene of engine3D is there before any).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "checker/AttributeRules.h"
#include "checker/Sections.h"
#include "scene3d/zylEngine.h"

namespace checker {

namespace {

constexpr int UNDER_FROM = 1, UNDER_TO = 15;   // skins the direct mode draws under the scene
constexpr int OVER_FROM = 17, OVER_TO = 30;    // and over it

// A scene of engine3D and how much of what lies under it its background covers (0: none).
struct Backdrop {
    std::string name;
    int line = 0;
    float alpha = 0;
};

// As the scene engine reads `background`: absent or "none" paints nothing; "r g b" is opaque,
// "r g b a" covers by a; anything else falls back to opaque black.
float backgroundAlpha(const char* text) {
    if (!text || std::strcmp(text, "none") == 0) return 0;
    float v[4];
    char extra = 0;
    const int n = std::sscanf(text, "%f %f %f %f %c", &v[0], &v[1], &v[2], &v[3], &extra);
    if (n == 4) return std::min(std::max(v[3], 0.0f), 1.0f);
    return 1;
}

std::vector<Backdrop> readBackdrops(const TiXmlElement& project, const CheckedScript& script) {
    std::vector<Backdrop> scenes;
    const TiXmlElement* section = project.FirstChildElement("engine3D");
    if (!section) return scenes;
    for (const TiXmlElement* s = section->FirstChildElement("scene"); s; s = s->NextSiblingElement("scene")) {
        const char* name = s->Attribute("name");
        const auto known = script.things.find(name ? name : "");
        if (known == script.things.end() || known->second != ZYL_THING_SCENE) continue;
        bool seen = false;
        for (const Backdrop& b : scenes) seen = seen || b.name == name;
        if (!seen) scenes.push_back({name, s->Row(), backgroundAlpha(s->Attribute("background"))});
    }
    return scenes;
}

// The show's state after an entry has played, and when that is.
struct Moment {
    double time = 0;
    bool direct = true;
    int scene = -1;   // index into the backdrops
};

// A flash or skin entry, while it plays.
struct Fader {
    int entry;
    int line;
    double from, to;
    bool skin;
    int z;
    std::string name;
};

int sceneIndex(const std::vector<Backdrop>& scenes, const char* name) {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == name) return int(i);
    return -1;
}

// Plays one entry on `now`; a flash or skin it starts joins `faders`.
void play(const TiXmlElement& fx, double start, double length, int entry, Moment& now, CheckedScript& script,
          const std::vector<Backdrop>& scenes, std::vector<Fader>& faders) {
    const EventClass* kind = eventClassFor(fx);
    const char* name = fx.Attribute("name");
    if (!kind || !name) return;
    if (kind->effects & EFFECT_SHOWS_SCENE) {
        const int scene = sceneIndex(scenes, name);
        if (scene >= 0) now.scene = scene;
    }
    // What an entry with a 2D target does, it does only to an object its name reaches.
    const Object2D* o = kind->reach > 0 ? script.find(kind->target, name) : nullptr;
    const bool reached = o && o->slot < kind->reach;
    if ((kind->effects & EFFECT_SWITCHES_LAYERED) && (kind->target == Target::None || reached))
        now.direct = !now.direct;
    if (!(kind->effects & EFFECT_FADES) || !reached) return;   // out of reach: said by the timeline's check
    const bool skin = kind->target == Target::Skin;
    faders.push_back({entry, fx.Row(), start, start + std::max(length, 0.0), skin, o->slot, name});
}

void reportHidden(const Fader& f, const Moment& m, const std::vector<Backdrop>& scenes, CheckReport& report) {
    const Backdrop& scene = scenes[size_t(m.scene)];
    char covered[80] = "hidden";
    if (scene.alpha < 1) std::snprintf(covered, sizeof covered, "dimmed to %g of its strength", 1.0 - scene.alpha);
    const double at = std::max(f.from, m.time);
    if (f.skin)
        report.warning(f.line,
                       "skin '%s' (z %d) plays at %g while the scene '%s' (line %d), which paints a background, is on "
                       "screen in the direct mode: skins %d-%d are drawn under the scene, so it is %s; use z %d-%d to "
                       "draw it over the scene",
                       f.name.c_str(), f.z, at, scene.name.c_str(), scene.line, UNDER_FROM, UNDER_TO, covered,
                       OVER_FROM, OVER_TO);
    else
        report.warning(f.line,
                       "flash '%s' plays at %g while the scene '%s' (line %d), which paints a background, is on screen "
                       "in the direct mode: flashes are drawn under the scene, so it is %s; use a skin at z %d-%d "
                       "(drawn over the scene) or background=\"none\" on the scene",
                       f.name.c_str(), at, scene.name.c_str(), scene.line, covered, OVER_FROM, OVER_TO);
}

void reportNeverDrawn(const Fader& f, const Moment& m, CheckReport& report) {
    report.warning(f.line,
                   "skin '%s' is at z %d, which the direct mode never draws, and plays at %g in the direct mode: use "
                   "z %d-%d to draw it over the scene (or %d-%d under it)",
                   f.name.c_str(), f.z, std::max(f.from, m.time), OVER_FROM, OVER_TO, UNDER_FROM, UNDER_TO);
}

// The first moment from a fader's start to its end at which the direct mode loses it, if any.
void checkFader(const Fader& f, const std::vector<Moment>& moments, const std::vector<Backdrop>& scenes,
                CheckReport& report) {
    // Entries listed after it at its own time play with it, a frame or two later.
    size_t first = size_t(f.entry);
    while (first + 1 < moments.size() && moments[first + 1].time <= f.from) ++first;
    for (size_t i = first; i < moments.size() && (i == first || moments[i].time < f.to); ++i) {
        const Moment& m = moments[i];
        if (!m.direct) continue;
        const bool under = !f.skin || (f.z >= UNDER_FROM && f.z <= UNDER_TO);
        if (f.skin && !under && (f.z < OVER_FROM || f.z > OVER_TO)) {
            reportNeverDrawn(f, m, report);
            return;
        }
        if (under && m.scene >= 0 && scenes[size_t(m.scene)].alpha > 0) {
            reportHidden(f, m, scenes, report);
            return;
        }
    }
}

}  // namespace

void checkDrawingOrder(const TiXmlElement& project, CheckedScript& script, CheckReport& report) {
    const TiXmlElement* header = project.FirstChildElement("engineDEMO");
    if (!header) return;
    const std::vector<Backdrop> scenes = script.thingsKnown ? readBackdrops(project, script) : std::vector<Backdrop>{};
    Moment now;
    now.scene = scenes.empty() ? -1 : 0;
    std::vector<Moment> moments;
    std::vector<Fader> faders;
    for (const TiXmlElement* fx = header->FirstChildElement("FX"); fx && moments.size() < size_t(EVENT_CAPACITY);
         fx = fx->NextSiblingElement("FX")) {
        double start = 0, end = 0;
        if (!readDecimal(fx->Attribute("start"), start) || !readDecimal(fx->Attribute("end"), end)) continue;
        now.time = std::max(start, now.time);   // the list plays in order
        play(*fx, now.time, end - start, int(moments.size()), now, script, scenes, faders);
        moments.push_back(now);
    }
    for (const Fader& f : faders) checkFader(f, moments, scenes, report);
}

}  // namespace checker
