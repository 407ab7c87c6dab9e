// Which 2D objects the interactive keys reach, so that an object only a key plays is not
// reported unused. This mirrors the slots in the key table of engine/InteractiveControl.cpp;
// a script's own key map replaces that table (its keys mark what they name as they are checked).
#include "checker/Sections.h"
#include "engine/ZYL_DemoEngine.h"

namespace checker {

namespace {

struct Reach {
    Target kind;
    int slot;
};

const Reach kKeys[] = {
    {Target::Flash, 0}, {Target::Flash, 1}, {Target::Flash, 2}, {Target::Flash, 3},   // F G H J
    {Target::Skin, 0},  {Target::Skin, 7},  {Target::Skin, 8},  {Target::Skin, 9},    // Z C V B
    {Target::Skin, 12}, {Target::Skin, 13}, {Target::Skin, 14}, {Target::Skin, 15},   // Shift+Z X C V
    {Target::Skin, 16},                                                               // Shift+B
    {Target::Layer, 0}, {Target::Layer, 1}, {Target::Layer, 2}, {Target::Layer, 3},   // K M N J
    {Target::Layer, GLOW_LAYER},                                                      // glow: Shift+F11
};

const char* kindName(Target t) {
    return t == Target::Flash ? "flash" : t == Target::Skin ? "skin" : "layer";
}

}  // namespace

void reportUnusedObjects(CheckedScript& script, CheckReport& report) {
    for (Object2D& o : script.objects) {
        if (script.interactive && !script.keyMap)
            for (const Reach& r : kKeys) o.used = o.used || (r.kind == o.kind && r.slot == o.slot);
        if (!o.used)
            report.warning(o.line, "no FX entry%s uses the %s '%s'", script.interactive ? " or key" : "",
                           kindName(o.kind), o.name.c_str());
    }
}

}  // namespace checker
