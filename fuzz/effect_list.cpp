// The project script's timeline (engineDEMO's FX entries) read into the event list.

#include "FuzzSupport.h"
#include "engine/ZYL_DemoEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput(data, size, "demotest.xml");
    fuzz::FreshEach<DemoEngine> engine;
    engine->loadActions = true;
    try {
        engine->loadEffectList(path.c_str());
        engine->loadEffectList(path.c_str());   // F9 reads it again: the list is replaced, not doubled
    } catch (const fuzz::ProgramEnded&) {
        return 0;
    }
    if (engine->events.count() > EVENT_CAPACITY) __builtin_trap();
    return 0;
}
