// The project script's header (engineDEMO's attributes), as the show reads it at start-up, in a
// show's folder of its own: the music it keeps lies inside the folder.
#include <cstring>

#include "FuzzSupport.h"
#include "engine/ZYL_DemoEngine.h"
#include "files/ShowFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::InShowFolder inFolder;
    const std::string path = fuzz::writeShowInput(data, size, "demotest.xml");
    fuzz::FreshEach<DemoEngine> engine;
    try {
        engine->loadProjectHeader(path.c_str());
    } catch (const fuzz::ProgramEnded&) {
        return 0;   // refused with a message, as the show does
    }
    // The fixed fields stay terminated whatever the script held.
    if (!std::memchr(engine->demoName, 0, sizeof engine->demoName) || !std::memchr(engine->musicFile, 0, sizeof engine->musicFile))
        __builtin_trap();
    if (engine->musicFile[0] && !files::inShowFolder(engine->musicFile).ok()) __builtin_trap();
    fuzz::checkNothingOutsideChanged();
    return 0;
}
