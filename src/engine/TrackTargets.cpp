/*
 * Maps the timeline's named tracks onto what they drive. A table of target kinds gives each kind a
 * word, whether an object name follows a colon, its property names, and bind, apply and release
 * functions. bindTracks parses each track's name, binds it to an object, and keeps a TrackBinding
 * that holds indices into the table and into the track set. applyTracks then applies each driving
 * track's value at the frame's row, and releases a binding once its track stops driving.
 * applySceneSpeedsAt applies only the scene speed tracks, at any time. bindTracks must run after
 * the tracks and the 2D objects are loaded, because the bindings point into the engine's fader
 * arrays.
 */
#include "engine/TrackTargets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/ZYL_DemoEngine.h"
#include "platform/Log.h"
#include "scene3d/zylEngine.h"

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A flash or skin of engine2D by its name (flashes first, as the timeline looks them up).
bool bindFader(DemoEngine& e, std::string_view, std::string_view object, TrackBinding& b) {
    // Flashes are searched before skins and layers are passed over, so a name shared by a flash
    // and a skin binds the flash. The binding keeps a pointer into the engine's array.
    for (FlashObject& f : e.flashes)
        if (object == f.name() && !f.isLayer()) return (b.object = &f), true;
    for (FlashObject& s : e.skins)
        if (object == s.name() && !s.isLayer()) return (b.object = &s), true;
    return false;
}

bool bindLayer(DemoEngine& e, std::string_view, std::string_view object, TrackBinding& b) {
    for (FlashObject& l : e.layers)
        if (l.isLayer() && object == l.name()) return (b.object = &l), true;
    return false;
}

// alpha, r, g, b
void applyFader(DemoEngine&, const TrackBinding& b, const char*, float v) {
    // The property index follows kFaderProperties: 0 drives the alpha, and 1 to 3 replace one
    // colour channel while keeping the other two. For example, "g" at 1.4 sets green to 1.
    if (b.property == 0) {
        b.object->drive(clamp01(v));
        return;
    }
    float c[3] = {b.object->colour()[0], b.object->colour()[1], b.object->colour()[2]};
    c[b.property - 1] = clamp01(v);
    b.object->setColour(c[0], c[1], c[2]);
}

// Only the alpha is released; a colour set by an r, g or b track stays after the track stops.
void releaseFader(DemoEngine&, const TrackBinding& b, const char*) {
    if (b.property == 0) b.object->undrive();
}

// blur, strength: the layer's trail, as the events and keys set it.
void applyLayer(DemoEngine&, const TrackBinding& b, const char*, float v) {
    // The property not on this track keeps its current value: blur is read back as 1 minus
    // fadeAlpha, and strength as the opacity. A strength track at 0.5 on a target with fadeAlpha
    // 0.3 calls setFade(0.7, 0.5).
    RenderTarget& t = b.object->renderTarget();
    const float blur = b.property == 0 ? clamp01(v) : 1.0f - t.fadeAlpha();
    const float strength = b.property == 1 ? clamp01(v) : t.opacity();
    t.setFade(blur, strength);
}

void releaseNothing(DemoEngine&, const TrackBinding&, const char*) {}

// A shader layer reads its `shader:NAME.UNIFORM` tracks itself, each frame it draws.
bool bindShader(DemoEngine& e, std::string_view, std::string_view object, TrackBinding&) {
    // Binds only when a shader layer of that name exists; nothing is stored in the binding.
    return e.shaderLayers.find(std::string(object).c_str()) >= 0;
}
void applyNothing(DemoEngine&, const TrackBinding&, const char*, float) {}

// The scene engine's targets go through its one optional call, by the track's own name.
bool bindScene(DemoEngine&, std::string_view name, std::string_view, TrackBinding&) {
    // Probes the scene engine with the full track name and the NaN that release also sends; a
    // non-zero result binds. Without zylSetParam, no scene track binds.
    return zylSetParam && zylSetParam(std::string(name).c_str(), NAN) != 0;
}

void applyScene(DemoEngine&, const TrackBinding&, const char* trackName, float v) {
    if (zylSetParam) zylSetParam(trackName, v);
}

void releaseScene(DemoEngine&, const TrackBinding&, const char* trackName) {
    if (zylSetParam) zylSetParam(trackName, NAN);
}

// Greetings always bind, and releasing them shows them whole again.
bool bindGreetings(DemoEngine&, std::string_view, std::string_view, TrackBinding&) { return true; }
void applyGreetings(DemoEngine& e, const TrackBinding&, const char*, float v) { e.scroller.setAlpha(clamp01(v)); }
void releaseGreetings(DemoEngine& e, const TrackBinding&, const char*) { e.scroller.setAlpha(1); }

const char* const kFaderProperties[] = {"alpha", "r", "g", "b"};
const char* const kLayerProperties[] = {"blur", "strength"};
const char* const kCameraProperties[] = {"fov", "x", "y", "z", "roll"};
const char* const kObjectProperties[] = {"x", "y", "z", "rx", "ry", "rz", "scale"};
const char* const kEmitterProperties[] = {"rate"};
const char* const kSceneProperties[] = {"speed"};
const char* const kGreetingsProperties[] = {"alpha"};

// Expands to an array and its element count; it works only on true arrays, not on pointers.
#define PROPERTIES(list) list, int(sizeof list / sizeof list[0])

// targetOf takes the first entry that fits, and bindings keep an entry's index as uint8_t, so the
// order here matters. The two "2d" entries are told apart only by their property names.
const TrackTarget kTargets[] = {
    {"2d", true, PROPERTIES(kFaderProperties), TargetNames::Flash2D,
     "a flash or skin of engine2D: while the alpha track drives, drawn every frame at its alpha (0 draws "
     "nothing) whatever its fader does; r, g, b its colour (0 to 1)",
     bindFader, applyFader, releaseFader},
    {"2d", true, PROPERTIES(kLayerProperties), TargetNames::Layer2D,
     "a layer of engine2D: its trail's blur and strength (0 to 1)", bindLayer, applyLayer, releaseNothing},
    {"shader", true, nullptr, 0, TargetNames::ShaderLayer,
     "a shader layer of engine2D: its `uniform float PROPERTY;` (any name the file declares), each frame",
     bindShader, applyNothing, releaseNothing},
    {"cam", true, PROPERTIES(kCameraProperties), TargetNames::SceneCamera,
     "a camera of engine3D: fov in degrees in place of its path's; x, y, z an offset to its path; roll degrees "
     "added",
     bindScene, applyScene, releaseScene},
    {"obj", true, PROPERTIES(kObjectProperties), TargetNames::SceneObject,
     "an object or model of engine3D, or a named node of a model: x, y, z added to its position; rx, ry, rz "
     "degrees added to its rotation; scale times its size",
     bindScene, applyScene, releaseScene},
    {"emit", true, PROPERTIES(kEmitterProperties), TargetNames::SceneEmitter,
     "an emitter of engine3D: births a second in place of the script's rate", bindScene, applyScene, releaseScene},
    {"scene", true, PROPERTIES(kSceneProperties), TargetNames::Scene,
     "a scene of engine3D: times its clock's rate", bindScene, applyScene, releaseScene},
    {"greetings", false, PROPERTIES(kGreetingsProperties), TargetNames::None,
     "the greetings: 0 hides them, 1 shows them whole", bindGreetings, applyGreetings, releaseGreetings},
};

}  // namespace

const TrackTarget* trackTargets(size_t& count) {
    // Counts entries from the array's size, so an added entry is counted with no other change.
    count = sizeof kTargets / sizeof kTargets[0];
    return kTargets;
}

// With a colon, the word comes before it, the object runs up to the last dot and the property
// follows it. For example, "shader:a.b.c" gives shader, a.b and c. Without a colon, the word runs
// up to the first dot and the object stays empty, as in "greetings.alpha".
TargetName splitTargetName(std::string_view name) {
    TargetName n;
    const size_t colon = name.find(':');
    if (colon != std::string_view::npos) {
        n.colon = true;
        n.word = name.substr(0, colon);
        const std::string_view rest = name.substr(colon + 1);
        const size_t dot = rest.rfind('.');
        n.object = dot == std::string_view::npos ? rest : rest.substr(0, dot);
        if (dot != std::string_view::npos) n.property = rest.substr(dot + 1);
        return n;
    }
    const size_t dot = name.find('.');
    n.word = name.substr(0, dot);
    if (dot != std::string_view::npos) n.property = name.substr(dot + 1);
    return n;
}

// Both the word and the colon must match an entry, and property names must match exactly. The
// shader kind has no list, so any non-empty property fits there as index 0, and an empty one gives
// UnknownProperty. A word matched by no entry gives UnknownKind when it has a colon, or Free when
// it has none.
const TrackTarget* targetOf(std::string_view name, int& property, TargetFit& fit) {
    const TargetName n = splitTargetName(name);
    property = -1;
    bool kindKnown = false;
    for (const TrackTarget& t : kTargets) {
        if (n.word != t.word || n.colon != t.named) continue;
        kindKnown = true;
        if (t.propertyCount == 0 && !n.property.empty()) {
            property = 0;
            fit = TargetFit::Fits;
            return &t;
        }
        for (int p = 0; p < t.propertyCount; ++p)
            if (n.property == t.properties[p]) {
                property = p;
                fit = TargetFit::Fits;
                return &t;
            }
    }
    fit = kindKnown ? TargetFit::UnknownProperty : (n.colon ? TargetFit::UnknownKind : TargetFit::Free);
    return nullptr;
}

// Joins the names with ", ", stopping before any name that wouldn't fit whole with its terminator.
// The view covers only whole names, and it is empty for the shader kind or a zero size.
std::string_view propertyList(const TrackTarget& t, char* buffer, size_t size) {
    size_t used = 0;
    for (int p = 0; p < t.propertyCount && size > 0; ++p) {
        const int n = std::snprintf(buffer + used, size - used, "%s%s", p ? ", " : "", t.properties[p]);
        if (n < 0 || size_t(n) >= size - used) break;
        used += size_t(n);
    }
    return {buffer, used};
}

void DemoEngine::bindTracks() {
    // The 2D objects and the greetings are the engine's own and outlive a reload: nothing drives
    // them until bound again. (The scene engine read its section again: its settings are gone.)
    for (FlashObject& f : flashes) f.undrive();
    // Faders are released before rebinding, so one whose track is gone doesn't stay at its last
    // driven alpha.
    for (FlashObject& s : skins) s.undrive();
    scroller.setAlpha(1);
    trackBindings.clear();
    trackBindings.reserve(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
        const std::string& name = tracks.at(i).name();
        int property = -1;
        TargetFit fit = TargetFit::Free;
        const TrackTarget* t = targetOf(name, property, fit);
        // A Free name gives no warning, and it also binds nothing.
        if (fit == TargetFit::UnknownKind || fit == TargetFit::UnknownProperty)
            platform::warn("tracks", "track \"%s\": %s; it drives nothing", name.c_str(),
                           fit == TargetFit::UnknownKind ? "no such kind of target" : "no such property");
        if (!t) continue;
        TrackBinding b;
        b.track = uint32_t(i);
        // The table's index and the property index both fit in uint8_t.
        b.target = uint8_t(t - kTargets);
        b.property = uint8_t(property);
        // The object part is parsed again from the name, and the scene kinds ignore it.
        if (!t->bind(*this, name, splitTargetName(name).object, b)) {
            platform::warn("tracks", "track \"%s\": nothing of that name (%s); it drives nothing", name.c_str(),
                           t->word);
            continue;
        }
        trackBindings.push_back(b);
    }
}

void DemoEngine::applyTracks(const FrameTime& now) {
    for (TrackBinding& b : trackBindings) {
        if (b.track >= tracks.size()) continue;   // the set changed under the bindings (never while loaded)
        const tracks::Track& track = tracks.at(b.track);
        const TrackTarget& t = kTargets[b.target];
        // apply runs each frame while the track drives; release runs once, on the first frame
        // after it stops.
        if (track.drives()) {
            t.apply(*this, b, track.name().c_str(), track.value(now.trackRow));
            b.driving = true;
        } else if (b.driving) {
            t.release(*this, b, track.name().c_str());
            b.driving = false;
        }
    }
}

// Only bindings of the Scene kind are applied, and the row is worked out at most once. The result
// tells sceneEngineAt whether any speed drives, and with it whether to replay the scene's steps.
// The driving flags are left to applyTracks.
bool DemoEngine::applySceneSpeedsAt(double seconds) {
    bool any = false;
    double row = -1;   // worked out once, for the first speed track that drives
    for (const TrackBinding& b : trackBindings) {
        if (kTargets[b.target].names != TargetNames::Scene || b.track >= tracks.size()) continue;
        const tracks::Track& track = tracks.at(b.track);
        if (!track.drives()) continue;
        if (row < 0) row = trackRowAtSeconds(seconds);
        kTargets[b.target].apply(*this, b, track.name().c_str(), track.value(row));
        any = true;
    }
    return any;
}
