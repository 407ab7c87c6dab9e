// A tracker module as the show opens it (libopenmpt, from the file read whole), a little of it
// rendered, a seek, and a little more.
#include "FuzzSupport.h"
#include "sound/AudioSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput(data, size, "music.mod");
    audio::ModuleSource module;
    std::string error;
    if (!module.open(path.c_str(), error)) return 0;
    static int16_t out[2048 * 2];
    module.render(out, 2048);
    module.position();
    module.seekSeconds(module.durationSeconds() / 2);
    module.render(out, 2048);
    module.position();
    return 0;
}
