// A sampled stream as the show opens it (libsndfile through the file window), rendered at its
// start, its middle and its very end.
#include "FuzzSupport.h"
#include "sound/AudioSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput(data, size, "music.ogg");
    audio::StreamSource stream;
    std::string error;
    if (!stream.open(path.c_str(), 0, error)) return 0;
    static int16_t out[2048 * 2];
    stream.render(out, 2048);
    stream.seekFrame(stream.frames() / 2);
    stream.render(out, 2048);
    stream.seekFrame(stream.frames() - 1);
    if (stream.render(out, 2048) > 1) __builtin_trap();   // never past the end
    return 0;
}
