/*
 * Compares and copies fixed-size names, steps clocks in frames and wraps them into their loop, and
 * answers the world's lookups by a linear scan, first match or -1. All lookups go through
 * Name::is, so a null, empty or over-long name finds nothing.
 */
#include "World.h"

#include "model/Model.h"

#include <cmath>
#include <cstring>

namespace zyl {

bool Name::is(const char* other) const {
    if (!other || text[0] == '\0') return false;
    // Reads at most 32 characters; a longer name cannot equal a stored one, since set cuts to 31.
    if (strnlen(other, NAME_CHARS + 1) > size_t(NAME_CHARS)) return false;
    return std::strcmp(text, other) == 0;
}

void Name::set(const char* source) {
    // Zeroing first keeps the last byte 0, so a cut copy stays terminated.
    std::memset(text, 0, sizeof text);
    if (source) std::strncpy(text, source, NAME_CHARS);
}

void Clock::advance(double seconds) {
    frame += seconds * double(fps) * double(speed) * double(scale);
    if (hoop > 0) {
        frame = std::fmod(frame, double(hoop));
        // fmod keeps the sign, so a negative frame is lifted into the loop: hoop 10, frame -3
        // wraps to 7.
        if (frame < 0) frame += double(hoop);
    }
}

float Clock::cycle() const {
    // Without a hoop one cycle is 30 frames, one second: frame 45 gives 0.5.
    const double length = hoop > 0 ? double(hoop) : double(NOMINAL_FPS);
    double c = std::fmod(frame / length, 1.0);
    if (c < 0) c += 1.0;
    return float(c);
}

int World::findScene(const char* name) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name.is(name)) return int(i);
    return -1;
}

bool World::hasCamera(const char* name) const {
    for (const Camera& c : cameras)
        if (c.name.is(name)) return true;
    return false;
}

bool World::hasRegion(const char* name) const {
    for (const Region& r : regions)
        if (r.name.is(name)) return true;
    return false;
}

bool World::hasEmitter(const char* name) const {
    for (const Scene& s : scenes)
        for (const Emitter& e : s.emitters)
            if (e.name.is(name)) return true;
    return false;
}

bool World::hasObject(const char* name) const {
    for (const Scene& s : scenes)
        for (const Object& o : s.objects)
            if (o.name.is(name) || hasNode(o, name)) return true;
    return false;
}

int World::cameraFor(const char* name, int scene) const {
    int everywhere = -1;
    for (size_t i = 0; i < cameras.size(); ++i) {
        if (!cameras[i].name.is(name)) continue;
        if (cameras[i].scene == scene) return int(i);
        // Only the first camera made for every scene is kept, as the answer when the scene has
        // none of its own of that name.
        if (cameras[i].scene < 0 && everywhere < 0) everywhere = int(i);
    }
    return everywhere;
}

int World::firstCameraOf(int scene) const {
    for (size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i].scene == scene) return int(i);
    return -1;
}

}  // namespace zyl
