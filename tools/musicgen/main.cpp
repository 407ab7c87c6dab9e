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
#include "common/CommandLine.h"
#include "OggSerial.h"
#include "Render.h"
#include "ModWriter.h"

int main(int argc, char** argv) {
    CLI::App app{"Composes the show's tune as a ProTracker module and renders it to OGG Vorbis.", "musicgen"};
    std::string modPath, oggPath;
    app.add_option("out.mod", modPath, "the module to write")->required();
    app.add_option("out.ogg", oggPath, "the rendered tune to write")->required();
    int status = 0;
    if (!parseCommandLine(app, argc, argv, status)) return status;
    const musicgen::Tune tune = musicgen::compose();
    std::string error;
    const std::vector<uint8_t> module = modfile::encode(tune.song, error);
    if (module.empty() || !modfile::write(modPath.c_str(), tune.song, error)) {
        std::fprintf(stderr, "musicgen: %s\n", error.c_str());
        return 1;
    }
    musicgen::Rendered rendered;
    if (!musicgen::renderToOgg(module, oggPath.c_str(), rendered, error) ||
        !musicgen::fixOggSerial(oggPath.c_str(), 0x4C554D4Fu, error)) {
        std::fprintf(stderr, "musicgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("musicgen: wrote %s and %s\n", modPath.c_str(), oggPath.c_str());
    std::printf("length %.2f s, %zu orders\n", rendered.seconds, tune.song.orders.size());
    for (const musicgen::Section& s : tune.sections) {
        const double at = size_t(s.firstOrder) < rendered.orderStarts.size() ? rendered.orderStarts[size_t(s.firstOrder)] : -1.0;
        std::printf("  %-7s starts at %7.2f s (order %d)\n", s.name, at, s.firstOrder);
    }
    return 0;
}
