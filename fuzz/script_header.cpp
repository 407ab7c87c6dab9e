// The project script's header (engineDEMO's attributes), as the show reads it at start-up.
#include <cstring>

#include "FuzzSupport.h"
#include "engine/ZYL_DemoEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput(data, size, "demotest.xml");
    fuzz::FreshEach<DemoEngine> engine;
    try {
        engine->loadProjectHeader(path.c_str());
    } catch (const fuzz::ProgramEnded&) {
        return 0;   // refused with a message, as the show does
    }
    // The fixed fields stay terminated whatever the script held.
    if (!std::memchr(engine->demoName, 0, sizeof engine->demoName) || !std::memchr(engine->musicFile, 0, sizeof engine->musicFile))
        __builtin_trap();
    return 0;
}
