// Parameter tracks evaluated per frame: 1,000 tracks of 10,000 keys each (every interpolation),
// at the rows of a show playing at 60 frames a second, then at rows that jump about (seeks, an
// editor scrubbing). Prints the time a frame's evaluation takes (median, worst) and the heap
// allocations made while evaluating (operator new and malloc are counted here).
//
//   cmake --build build/release --target bench_tracks && build/release/bench_tracks [frames]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "tracks/Track.h"

extern "C" void* __libc_malloc(size_t);

namespace {
std::atomic<long> allocations{0};
}

void* operator new(size_t size) {
    ++allocations;
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
extern "C" void* malloc(size_t size) {
    ++allocations;
    return __libc_malloc(size);
}

namespace {

constexpr int kTracks = 1000;
constexpr int kKeys = 10000;

struct Result {
    double medianUs, worstUs;
    long allocations;
    double checksum;
};

template <class RowOf>
Result run(const tracks::TrackSet& set, int frames, RowOf rowOf) {
    std::vector<double> times(static_cast<size_t>(frames));
    double checksum = 0;
    const long before = allocations.load();
    for (int f = 0; f < frames; ++f) {
        const double row = rowOf(f);
        const auto start = std::chrono::steady_clock::now();
        float sum = 0;
        for (size_t i = 0; i < set.size(); ++i) {
            const tracks::Track& t = set.at(i);
            if (t.drives()) sum += t.value(row);
        }
        const auto end = std::chrono::steady_clock::now();
        times[size_t(f)] = std::chrono::duration<double, std::micro>(end - start).count();
        checksum += sum;
    }
    const long made = allocations.load() - before;
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back(), made, checksum};
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 3600;
    tracks::TrackSet set;
    std::mt19937 random(1);
    for (int t = 0; t < kTracks; ++t) {
        tracks::Track* track = set.add("bench:" + std::to_string(t) + ".value");
        uint32_t row = 0;
        for (int k = 0; k < kKeys; ++k) {
            row += 1 + random() % 8;
            track->setKey({row, float(random() % 1000) / 10.0f, uint8_t(random() % tracks::kInterpolationCount)});
        }
    }
    // 120 bpm, 8 rows a beat, 60 frames a second: 0.267 rows a frame.
    const double rowsPerFrame = 120.0 / 60.0 * 8.0 / 60.0;
    const Result play = run(set, frames, [&](int f) { return f * rowsPerFrame; });
    std::mt19937 jumps(2);
    const Result seek = run(set, frames, [&](int) { return double(jumps() % 45000) + 0.5; });
    std::printf("%d tracks x %d keys (%zu keys)\n", kTracks, kKeys, set.keyCount());
    std::printf("playing: %.1f us a frame (median), %.1f us worst, %ld allocations in %d frames\n", play.medianUs,
                play.worstUs, play.allocations, frames);
    std::printf("seeking: %.1f us a frame (median), %.1f us worst, %ld allocations in %d frames\n", seek.medianUs,
                seek.worstUs, seek.allocations, frames);
    std::printf("(checksum %.3g)\n", play.checksum + seek.checksum);
    return 0;
}
