// bench_music: what the music costs and how well its time follows the sound.
//
//   cmake --build BUILD -j2 --target bench_music musicgen
//   BUILD/musicgen /tmp/lumo.mod /tmp/lumo.ogg
//   SDL_AUDIODRIVER=dummy BUILD/bench_music /tmp/lumo.mod /tmp/lumo.ogg
//
// (Without arguments it reads show/music/lumo.mod and show/music/lumo.ogg below the working
// folder, where the staged show keeps them.)
//
// 1. Mixing cost: 60 s of the module and of the stream rendered through the mixer on the silent
//    output, in 20 ms steps as a running show asks for them, as a multiple of real time.
// 2. Music-time error: the stream plays for 4 s on SDL's dummy driver; every millisecond the
//    music time is compared with the frames the audio callback has delivered minus those still
//    queued in the device buffer.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL.h>

#include "platform/Platform.h"
#include "sound/AudioBackend.h"
#include "sound/ZYL_SoundSys.h"

namespace {

double fakeMs = 0;
double fakeClock() { return fakeMs; }

bool readable(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// Seconds of audio mixed per second of work.
double mixingSpeed(const std::string& path, bool module, double seconds) {
    audio::forceSilent(true);
    audio::setClock(fakeClock);
    fakeMs = 0;
    MusicPlayer player;
    player.setLooping(true);
    if (module) player.loadModuleAndPlay(path.c_str(), 0);
    else player.loadStreamAndPlay(path.c_str(), 0);
    const auto start = std::chrono::steady_clock::now();
    for (double ms = 20; ms <= seconds * 1000; ms += 20) {
        fakeMs = ms;
        player.positionSeconds();
        player.update();
    }
    const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    player.free();
    audio::setClock(nullptr);
    audio::forceSilent(false);
    return seconds / work;
}

void timeError(const std::string& path) {
    MusicPlayer player;
    player.setLooping(true);
    player.loadStreamAndPlay(path.c_str(), 0);
    if (!audio::hasDevice()) {
        std::printf("music time: no audio device, nothing to compare\n");
        player.free();
        return;
    }
    double sumError = 0, maxError = 0, sumTrail = 0, maxTrail = 0;
    int samples = 0, ahead = 0, backwards = 0;
    float last = 0;
    const double startMs = platform::tickMs();
    while (platform::tickMs() - startMs < 4000) {
        const float music = player.positionSeconds();
        const audio::OutputStats s = audio::outputStats(player.channel);
        const double played = (platform::tickMs() - s.lastCallbackMs) * audio::kRate / 1000.0;
        const double queued = std::clamp(s.lastCallbackFrames - std::floor(played), 0.0, double(s.lastCallbackFrames));
        const double decoded = double(s.decodedBytes / audio::kBytesPerFrame);
        if (decoded > 0) {
            const double heardMs = (decoded - queued) * 1000.0 / audio::kRate;
            const double error = std::fabs(music * 1000.0 - heardMs);
            sumError += error;
            maxError = std::max(maxError, error);
            const double trail = decoded * 1000.0 / audio::kRate - music * 1000.0;
            sumTrail += trail;
            maxTrail = std::max(maxTrail, trail);
            if (trail < -0.05) ++ahead;
            if (music < last) ++backwards;
            last = music;
            ++samples;
        }
        player.update();
        SDL_Delay(1);
    }
    const audio::OutputStats s = audio::outputStats(player.channel);
    player.free();
    std::printf("music time on the dummy driver (4 s of the stream, %d samples):\n", samples);
    std::printf("  device buffer %d frames (%.1f ms)\n", s.bufferFrames, s.bufferFrames * 1000.0 / audio::kRate);
    std::printf("  error against delivered-minus-queued frames: mean %.3f ms, max %.3f ms\n",
                samples ? sumError / samples : 0.0, maxError);
    std::printf("  music time trails the decoder by mean %.1f ms, max %.1f ms\n", samples ? sumTrail / samples : 0.0,
                maxTrail);
    std::printf("  ran ahead of the delivered audio %d times, went backwards %d times\n", ahead, backwards);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string module = argc > 1 ? argv[1] : "show/music/lumo.mod";
    const std::string stream = argc > 2 ? argv[2] : "show/music/lumo.ogg";
    if (!readable(module) || !readable(stream)) {
        std::fprintf(stderr, "bench_music: cannot read %s or %s (make them with musicgen)\n", module.c_str(),
                     stream.c_str());
        return 1;
    }
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);

    const double seconds = 60;
    std::printf("mixing %.0f s on the silent output, in 20 ms steps:\n", seconds);
    std::printf("  module %-28s %8.1fx real time\n", module.c_str(), mixingSpeed(module, true, seconds));
    std::printf("  stream %-28s %8.1fx real time\n", stream.c_str(), mixingSpeed(stream, false, seconds));
    timeError(stream);
    return 0;
}
