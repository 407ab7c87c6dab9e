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
// 3. The loop seam: each tune plays its last second and loops on SDL's dummy driver while a
//    60 Hz loop calls the player as the show does, recorded by the mixer's tap with the wall time
//    of every device block. The recording is compared with the tune's end and start rendered by
//    the decoder alone: how late the next pass starts after the end (frames, and how many of them
//    silent or out of place) and the largest sample step at the join. Two ways of handling
//    `restarted`: the show's engine today (free, load, seek to 0) and leaving the music alone.
// 4. A module's row at a frame's time (the FrameTime's order and row): the cost of asking it
//    once a frame at 60 frames a second through the whole song: the first (which makes the table
//    of where each row starts), then mean and worst.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/Platform.h"
#include "sound/AudioBackend.h"
#include "sound/AudioSource.h"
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
    audio::shutdown();  // the output stays open between loads: start a silent one
    audio::forceSilent(true);
    audio::setClock(fakeClock);
    fakeMs = 0;
    MusicPlayer player;
    player.setLooping(true);
    player.loadAndPlay(module ? MusicKind::Module : MusicKind::Stream, path.c_str(), 0);
    const auto start = std::chrono::steady_clock::now();
    for (double ms = 20; ms <= seconds * 1000; ms += 20) {
        fakeMs = ms;
        player.musicTime();
        player.update();
    }
    const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    player.free();
    audio::shutdown();
    audio::setClock(nullptr);
    audio::forceSilent(false);
    return seconds / work;
}

// What the show's clock pays a frame for a module's order and row at the frame's time.
void rowCost(const std::string& path) {
    audio::shutdown();
    audio::forceSilent(true);
    audio::setClock(fakeClock);
    fakeMs = 0;
    MusicPlayer player;
    player.loadAndPlay(MusicKind::Module, path.c_str(), 0);
    const double length = player.lengthSeconds();
    double total = 0, worst = 0, first = 0;
    long frames = 0, rowsSeen = 0, lastRow = -1;
    for (double t = 0; t < length; t += 1.0 / 60, ++frames) {
        int order = 0;
        long row = 0;
        const auto start = std::chrono::steady_clock::now();
        player.moduleRowAt(t, order, row);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (frames == 0) first = ms;   // the table of where each row starts is made here
        else total += ms, worst = std::max(worst, ms);
        if (row != lastRow) ++rowsSeen;
        lastRow = row;
    }
    std::printf("a module's order and row at a frame's time, %ld frames of %.1f s (%ld rows seen):\n"
                "  the first %.1f ms (the table of where each row starts, made), then %.3f ms a frame on "
                "average, %.3f ms at worst\n",
                frames, length, rowsSeen, first, total / double(std::max(2L, frames) - 1), worst);
    player.free();
    audio::shutdown();
    audio::setClock(nullptr);
    audio::forceSilent(false);
}

void timeError(const std::string& path) {
    MusicPlayer player;
    player.setLooping(true);
    player.loadAndPlay(MusicKind::Stream, path.c_str(), 0);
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
        const float music = player.musicTime();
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


// --- the loop seam --------------------------------------------------------------------------

struct Recording {
    std::vector<int16_t> samples;         // reserved ahead: the tap runs on the audio thread
    std::vector<double> blockMs;          // wall time of each tapped block
    std::vector<size_t> blockStart;       // its first frame in `samples`
};

void record(const int16_t* frames, int count, void* user) {
    auto* r = static_cast<Recording*>(user);
    if (r->samples.size() + size_t(count) * 2 > r->samples.capacity() || r->blockMs.size() == r->blockMs.capacity())
        return;
    r->blockMs.push_back(platform::tickMs());
    r->blockStart.push_back(r->samples.size() / 2);
    r->samples.insert(r->samples.end(), frames, frames + count * 2);
}

void load(MusicPlayer& player, const std::string& path, bool module) {
    player.loadAndPlay(module ? MusicKind::Module : MusicKind::Stream, path.c_str(), 0);
}

// The tune from `fromSeconds` on, for `seconds` or to its end, from its decoder alone: what a
// seamless loop would join. The seek is the one the player makes.
std::vector<int16_t> reference(const std::string& path, bool module, float fromSeconds, double seconds) {
    audio::ModuleSource mod;
    audio::StreamSource stream;
    std::string error;
    if (module ? !mod.open(path.c_str(), error) : !stream.open(path.c_str(), 0, error)) {
        std::fprintf(stderr, "bench_music: %s: %s\n", path.c_str(), error.c_str());
        return {};
    }
    const uint64_t fromFrame = audio::secondsToBytes(0, double(fromSeconds)) / audio::kBytesPerFrame;
    if (module) mod.seekSeconds(double(fromFrame) / audio::kRate);
    else stream.seekFrame(fromFrame);
    const size_t want = size_t(seconds * audio::kRate);
    std::vector<int16_t> out;
    out.reserve(want * 2);
    int16_t block[256 * 2];
    while (out.size() / 2 < want) {
        const int n = module ? mod.render(block, 256) : stream.render(block, 256);
        out.insert(out.end(), block, block + n * 2);
        if (n < 256) break;
    }
    out.resize(std::min(out.size(), want * 2));
    return out;
}

// The tune's length in seconds.
double tuneSeconds(const std::string& path, bool module) {
    return double(reference(path, module, 0, 1000).size() / 2) / audio::kRate;
}

// Equal but for libopenmpt's dither (a least significant bit or two, seeded per module).
bool sameFrames(const std::vector<int16_t>& a, size_t at, const std::vector<int16_t>& b, size_t from, size_t frames) {
    if ((at + frames) * 2 > a.size() || (from + frames) * 2 > b.size()) return false;
    for (size_t i = 0; i < frames * 2; ++i)
        if (std::abs(int(a[at * 2 + i]) - int(b[from * 2 + i])) > 2) return false;
    return true;
}

// First frame at or after `from` where `frames` frames of `b` from `bFrom` appear in `a`; npos if none.
size_t findFrames(const std::vector<int16_t>& a, size_t from, const std::vector<int16_t>& b, size_t frames,
                  size_t bFrom = 0) {
    for (size_t i = from; (i + frames) * 2 <= a.size(); ++i)
        if (sameFrames(a, i, b, bFrom, frames)) return i;
    return std::string::npos;
}

int largestStep(const std::vector<int16_t>& s, size_t fromFrame, size_t toFrame) {
    int most = 0;
    for (size_t i = std::max<size_t>(fromFrame, 1); i < toFrame && i * 2 + 1 < s.size(); ++i)
        for (int c = 0; c < 2; ++c) most = std::max(most, std::abs(int(s[i * 2 + c]) - int(s[(i - 1) * 2 + c])));
    return most;
}

enum class OnRestart { EngineReload, LeaveAlone };

void seam(const std::string& path, bool module, OnRestart how) {
    const double tailSeconds = 1.0, headSeconds = 1.5;
    const double length = tuneSeconds(path, module);
    const float from = float(length - tailSeconds);
    const std::vector<int16_t> tail = reference(path, module, from, tailSeconds + 1);
    const std::vector<int16_t> head = reference(path, module, 0, headSeconds);

    Recording r;
    r.samples.reserve(size_t((tailSeconds + headSeconds + 2) * audio::kRate * 2));
    r.blockMs.reserve(size_t((tailSeconds + headSeconds + 2) * audio::kRate / 64));
    r.blockStart.reserve(r.blockMs.capacity());
    MusicPlayer player;
    player.setLooping(true);
    audio::setTap(record, &r);
    load(player, path, module);
    if (!audio::hasDevice()) {
        std::printf("  no audio device, nothing to measure\n");
        audio::setTap(nullptr, nullptr);
        player.free();
        return;
    }
    player.setPositionSeconds(from);
    const int openingsBefore = audio::deviceOpenings();
    double restartBeginMs = -1, restartEndMs = -1;
    bool reopened = false;
    const double startMs = platform::tickMs();
    while (platform::tickMs() - startMs < (tailSeconds + headSeconds) * 1000) {
        player.musicTime();
        player.update();
        if (player.restarted && restartBeginMs < 0) {
            restartBeginMs = platform::tickMs();
            if (how == OnRestart::EngineReload) {  // what the show's engine does on `restarted`
                const uint64_t before = audio::outputStats(player.channel).deliveredFrames;
                player.free();
                load(player, path, module);
                const float zero = 0.0f;
                player.setPositionSeconds(zero);
                player.setPositionSeconds(zero);
                reopened = audio::outputStats(player.channel).deliveredFrames < before ||
                           audio::deviceOpenings() != openingsBefore;
            }
            player.restarted = false;
            restartEndMs = platform::tickMs();
        }
        SDL_Delay(16);
    }
    audio::setTap(nullptr, nullptr);
    player.free();

    // A device closed and opened again plays nothing meanwhile: the wall time between the last
    // block before the reopening and the first after, less what that block held, is silence.
    std::vector<int16_t> heard = r.samples;
    size_t reopenGap = 0;
    if (reopened) {
        for (size_t b = 1; b < r.blockMs.size(); ++b) {
            if (r.blockMs[b] < restartBeginMs) continue;
            // the last callback before the restart: the block run ending at b
            const double lastMs = r.blockMs[b - 1];
            size_t firstOfLast = b - 1;
            while (firstOfLast > 0 && r.blockMs[firstOfLast - 1] > lastMs - 1.0) --firstOfLast;
            const double heldMs = double(r.blockStart[b] - r.blockStart[firstOfLast]) * 1000.0 / audio::kRate;
            const double gapMs = std::max(0.0, r.blockMs[b] - lastMs - heldMs);
            reopenGap = size_t(gapMs * audio::kRate / 1000.0);
            heard.insert(heard.begin() + long(r.blockStart[b] * 2), reopenGap * 2, int16_t(0));
            break;
        }
    }

    // A module seeks into a slightly different state after a few frames played from its start:
    // the recording is matched against the tune's end from half a second into it.
    const size_t anchor = size_t(0.5 * audio::kRate);
    const size_t tailAll = tail.size() / 2;
    const size_t anchorAt = findFrames(heard, 0, tail, 2048, anchor);
    if (anchorAt == std::string::npos || anchorAt < anchor) {
        std::printf("  the tune's end was not found in the recording\n");
        return;
    }
    const size_t tailAt = anchorAt - anchor;
    // Where the first pass ends: the tune's end as rendered alone.
    size_t end = anchorAt;
    while (end - tailAt < tailAll && sameFrames(heard, end, tail, end - tailAt, 1)) ++end;
    const size_t matchFrames = size_t(0.5 * audio::kRate);
    const size_t restart = findFrames(heard, end > 4096 ? end - 4096 : 0, head, matchFrames);
    if (restart == std::string::npos) {
        std::printf("  the next pass was not found in the recording\n");
        return;
    }
    size_t silent = 0;
    for (size_t i = std::min(end, restart); i < restart; ++i)
        if (heard[i * 2] == 0 && heard[i * 2 + 1] == 0) ++silent;
    const size_t late = restart > end ? restart - end : 0;
    const int stepAtJoin = largestStep(heard, end > 8 ? end - 8 : 0, end + 8);
    const int stepAtRestart = largestStep(heard, restart > 8 ? restart - 8 : 0, restart + 8);
    const int tuneStep = std::max(largestStep(tail, 1, tailAll), largestStep(head, 1, head.size() / 2));
    std::printf("  %s, %s: end complete %s; next pass %zu frames late (%.1f ms): %zu silent, %zu out of place%s;"
                " largest step at the join %d / %d (the tune's own largest step %d); restart handled in %.1f ms\n",
                module ? "module" : "stream", how == OnRestart::EngineReload ? "engine reload" : "music left alone",
                end - tailAt >= tailAll ? "yes" : "no", late, late * 1000.0 / audio::kRate, silent, late - silent,
                reopened ? (", device reopened (" + std::to_string(reopenGap) + " frames closed)").c_str() : "",
                stepAtJoin, stepAtRestart, tuneStep, restartEndMs - restartBeginMs);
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
    rowCost(module);
    timeError(stream);
    std::printf("the loop seam on the dummy driver (the last second and the loop, a 60 Hz show loop):\n");
    for (const OnRestart how : {OnRestart::EngineReload, OnRestart::LeaveAlone}) {
        seam(module, true, how);
        seam(stream, false, how);
    }
    return 0;
}
