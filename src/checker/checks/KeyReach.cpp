// Which 2D objects the built-in interactive keys reach (their rows in engine/keys/BuiltInKeys.cpp),
// so that an object only a key plays is not reported unused. A script's own key map replaces
// that table (its keys mark what they name as they are checked).
#include "checker/Sections.h"
#include "engine/keys/BuiltInKeys.h"

namespace checker {

namespace {

const char* kindName(Target t) {
    return t == Target::Flash ? "flash" : t == Target::Skin ? "skin" : t == Target::Shader ? "shader" : "layer";
}

// The kind of 2D object a key reaches, or None.
Target objectKind(KeyTarget t) {
    return t == KeyTarget::Flash ? Target::Flash
           : t == KeyTarget::Skin ? Target::Skin
           : t == KeyTarget::Layer ? Target::Layer
                                   : Target::None;
}

bool reachedByAKey(const Object2D& o) {
    for (int i = 0; i < kBuiltInKeyCount; ++i) {
        const KeyReach r = reachOf(kBuiltInKeys[i]);
        if (objectKind(r.target) == o.kind && r.slot == o.slot) return true;
    }
    return false;
}

}  // namespace

void reportUnusedObjects(CheckedScript& script, CheckReport& report) {
    for (Object2D& o : script.objects) {
        if (script.interactive && !script.keyMap) o.used = o.used || reachedByAKey(o);
        if (!o.used)
            report.warning(o.line, "no FX entry%s uses the %s '%s'", script.interactive ? " or key" : "",
                           kindName(o.kind), o.name.c_str());
    }
}

}  // namespace checker
