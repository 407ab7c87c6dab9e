// The engine the control harnesses apply their inputs to: made once from a script's engine2D and
// controls sections, and kept (a run's inputs only set live values and start faders).
#pragma once

#include <tinyxml.h>

#include "engine/ZYL_DemoEngine.h"

namespace fuzz {

inline DemoEngine& controlsEngine(const char* script) {
    static DemoEngine* made = [script] {
        auto* e = new DemoEngine();
        TiXmlDocument doc;
        doc.Parse(script);
        e->loadObjects2D(doc);
        e->loadControls(doc);
        return e;
    }();
    return *made;
}

}  // namespace fuzz
