// A tracker module as the show opens it (libopenmpt, from the file read whole), a little of it
// rendered, a seek, and a little more; the rows as played (the table of where each row starts).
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
    const double row = module.playedRowAt(module.durationSeconds() / 3);
    module.secondsAtPlayedRow(row + 0.5);
    int32_t order = 0;
    int64_t sinceStart = 0;
    module.rowAt(module.durationSeconds() / 3, order, sinceStart);
    return 0;
}
