// zylSetParam: the show's tracks set a camera's, an object's (or a model node's), an emitter's or
// a scene's parameter by the track's name. Names are split in place and matched against the
// world's names: nothing is allocated, so the show may call it for every track every frame.
#include <cmath>
#include <cstring>

#include "Engine.h"
#include "model/Model.h"

namespace zyl {

namespace {

struct ParamName {
    char kind[8] = {};
    char thing[NAME_CHARS + 1] = {};
    char property[8] = {};
};

// "kind:THING.property" into its three parts; false when it is not of that form or a part is
// too long to be any known one.
bool split(const char* name, ParamName& out) {
    const char* colon = std::strchr(name, ':');
    const char* dot = std::strrchr(name, '.');
    if (!colon || !dot || dot < colon) return false;
    const size_t kind = size_t(colon - name), thing = size_t(dot - colon - 1), property = std::strlen(dot + 1);
    if (kind >= sizeof out.kind || thing == 0 || thing > NAME_CHARS || property >= sizeof out.property) return false;
    std::memcpy(out.kind, name, kind);
    std::memcpy(out.thing, colon + 1, thing);
    std::memcpy(out.property, dot + 1, property);
    return true;
}

// The index of `word` in `words`, -1 when missing.
template <size_t N> int indexOf(const char* word, const char* const (&words)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(word, words[i]) == 0) return int(i);
    return -1;
}

// One of x y z rx ry rz scale into a tweak: offsets, or the scale; NaN puts the script's back.
void setTweak(Tweak& t, int property, float value) {
    const bool back = std::isnan(value);
    float* slots[] = {&t.move.x, &t.move.y, &t.move.z, &t.turn.x, &t.turn.y, &t.turn.z, &t.scale};
    *slots[property] = back ? (property == 6 ? 1.0f : 0.0f) : value;
}

const char* const kCameraProperties[] = {"fov", "x", "y", "z", "roll"};
const char* const kObjectProperties[] = {"x", "y", "z", "rx", "ry", "rz", "scale"};

}  // namespace

bool Engine::setParam(const char* name, float value) {
    ParamName p;
    if (!name || !split(name, p) || std::isinf(value)) return false;
    const bool back = std::isnan(value);
    bool found = false;
    if (std::strcmp(p.kind, "cam") == 0) {
        const int property = indexOf(p.property, kCameraProperties);
        if (property < 0) return false;
        for (Camera& c : world_.cameras) {
            if (!c.name.is(p.thing)) continue;
            found = true;
            switch (property) {
                case 0: c.fovSet = back ? 0.0f : clampf(value, 1.0f, 179.0f); break;
                case 1: c.moveBy.x = back ? 0.0f : value; break;
                case 2: c.moveBy.y = back ? 0.0f : value; break;
                case 3: c.moveBy.z = back ? 0.0f : value; break;
                default: c.rollBy = back ? 0.0f : value; break;
            }
        }
    } else if (std::strcmp(p.kind, "obj") == 0) {
        const int property = indexOf(p.property, kObjectProperties);
        if (property < 0) return false;
        for (Scene& s : world_.scenes)
            for (Object& o : s.objects) {
                if (o.name.is(p.thing)) {
                    setTweak(o.tweak, property, value);
                    found = true;
                }
                if (!o.model) continue;
                const Model& m = *o.model->file;
                for (size_t i = 0; i < m.nodes.size() && i < o.model->nodeTweaks.size(); ++i)
                    if (m.nodes[i].name.is(p.thing)) {
                        setTweak(o.model->nodeTweaks[i], property, value);
                        found = true;
                    }
            }
    } else if (std::strcmp(p.kind, "emit") == 0) {
        if (std::strcmp(p.property, "rate") != 0) return false;
        for (Scene& s : world_.scenes)
            for (Emitter& e : s.emitters) {
                if (!e.name.is(p.thing)) continue;
                found = true;
                if (back) {
                    if (e.scriptRate >= 0) e.rate = e.scriptRate;
                    e.scriptRate = -1;
                    continue;
                }
                if (e.scriptRate < 0) e.scriptRate = e.rate;
                // The pool was sized for the script's rate: the births beyond it are not kept.
                e.rate = clampf(value, 0.0f, 100000.0f);
            }
    } else if (std::strcmp(p.kind, "scene") == 0) {
        if (std::strcmp(p.property, "speed") != 0) return false;
        for (Scene& s : world_.scenes)
            if (s.name.is(p.thing)) {
                s.clock.scale = back ? 1.0f : clampf(value, -100.0f, 100.0f);
                found = true;
            }
    }
    return found;
}

}  // namespace zyl
