// musicgen <out.mod> <out.ogg>
//
// Composes the show's tune from code (every note and every sample made here) as an 8-channel
// ProTracker module, then renders it with libopenmpt to OGG Vorbis, 44.1 kHz stereo; the show
// plays the OGG as a stream, so its timeline can use fractional seconds.
//
// The tune: A minor, 125 BPM, 16 orders of 7.68 s, 122.88 s in all. Sections start at
//   intro 0.00 s, build 15.36 s, main 30.72 s, break 61.44 s, main 2 76.80 s, outro 107.52 s.
// The outro fades to silence and the intro swells from it, so the tune loops cleanly.
// The program prints these figures, measured on the rendered module, every time it runs.
#include <cstdio>
#include <string>

#include "Composition.h"
#include "OggSerial.h"
#include "Render.h"
#include "ModWriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: musicgen <out.mod> <out.ogg>\n");
        return 2;
    }
    const musicgen::Tune tune = musicgen::compose();
    std::string error;
    const std::vector<uint8_t> module = modfile::encode(tune.song, error);
    if (module.empty() || !modfile::write(argv[1], tune.song, error)) {
        std::fprintf(stderr, "musicgen: %s\n", error.c_str());
        return 1;
    }
    musicgen::Rendered rendered;
    if (!musicgen::renderToOgg(module, argv[2], rendered, error) ||
        !musicgen::fixOggSerial(argv[2], 0x4C554D4Fu, error)) {
        std::fprintf(stderr, "musicgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("musicgen: wrote %s and %s\n", argv[1], argv[2]);
    std::printf("length %.2f s, %zu orders\n", rendered.seconds, tune.song.orders.size());
    for (const musicgen::Section& s : tune.sections) {
        const double at = size_t(s.firstOrder) < rendered.orderStarts.size() ? rendered.orderStarts[size_t(s.firstOrder)] : -1.0;
        std::printf("  %-7s starts at %7.2f s (order %d)\n", s.name, at, s.firstOrder);
    }
    return 0;
}
