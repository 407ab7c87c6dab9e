// The project script's greetings and key map sections, read as start-up and F9 read them.
#include "FuzzSupport.h"
#include "engine/ZYL_DemoEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput(data, size, "demotest.xml");
    fuzz::FreshEach<DemoEngine> engine;
    try {
        engine->loadGreetingsAndKeys(path.c_str());
        engine->scroller.useEnglish();
        engine->loadGreetings(path.c_str());   // the other language's section
    } catch (const fuzz::ProgramEnded&) {
        return 0;
    }
    if (engine->keyMap.count < 0 || engine->keyMap.count > KEY_MAP_MAX) __builtin_trap();
    return 0;
}
