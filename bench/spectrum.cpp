// The music's spectrum: the FFT's cost, the whole update's cost per frame (playing on at 60 and
// 30 frames a second, and jumping; the thread's processor time), and the allocations per frame,
// for each music file given.
//
//   cmake --build build/release --target bench_spectrum stage
//   build/release/bench_spectrum build/release/show/music/lumo.ogg build/release/show/music/lumo.mod [--seconds S]
//
// Every allocation of the process passes through this program's malloc and operator new while a
// frame's update runs (the decoders' and FFTW's included).
#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <time.h>

#include "sound/AudioBackend.h"
#include "sound/Spectrum.h"
#include "sound/ZYL_SoundSys.h"

extern "C" {
// glibc's own allocator entry points, so the replacements below can forward to the real allocator
// without calling themselves again.
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
// Atomic because any thread that allocates while a frame's update runs is counted. Relaxed order
// is enough, since only the total is read, after counting is switched off.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
void note() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
// Each allocating call counts one; free and delete never count.
void* malloc(size_t n) {
    note();
    return __libc_malloc(n);
}
void free(void* p) { __libc_free(p); }
void* calloc(size_t n, size_t size) {
    note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    note();
    return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n) {
    note();
    return __libc_memalign(align, n);
}
// Goes through memalign, so one aligned allocation counts once.
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
    void* p = memalign(align, n);
    if (!p) return 12;
    *out = p;
    return 0;
}
}
// A zero-size request is raised to one byte so that every new returns a distinct, non-null
// pointer. Failure throws, as operator new must. Array new forwards here and counts once.
void* operator new(size_t n) {
    note();
    void* p = __libc_malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }

namespace {

// Nothing here changes clockMs, so the clock handed to the audio layer reads 0 ms for the whole
// run.
double clockMs = 0;
double nowMs() { return clockMs; }

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The update's own processor time: on a shared machine the wall clock counts other programs too.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Stats {
    std::vector<double> ms;
    long allocs = 0, framesWithAllocs = 0;
    void print(const char* label) {
        // Sorts ms in place: the percentiles below need sorted times.
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double v : ms) sum += v;
        // Takes index floor(p·(n−1)), clamped to the last element. For example, with 201 frames,
        // p99 is index 198. An empty set prints 0.
        const auto at = [&](double p) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(p * double(ms.size() - 1)))]; };
        std::printf("  %-26s %6zu frames  mean %7.3f ms  median %7.3f  p99 %7.3f  max %7.3f   allocations %ld (%ld frames)\n",
                    label, ms.size(), ms.empty() ? 0.0 : sum / double(ms.size()), at(0.5), at(0.99),
                    ms.empty() ? 0.0 : ms.back(), allocs, framesWithAllocs);
    }
};

// Only the update itself runs with counting on and the thread-time clock around it, so the
// benchmark's own bookkeeping is neither timed nor counted.
void timedUpdate(sound::Spectrum& s, double seconds, const MusicPlayer& music, Stats& stats) {
    allocations = 0;
    counting = true;
    const double t0 = threadMs();
    s.update(seconds, music);
    const double t1 = threadMs();
    counting = false;
    stats.ms.push_back(t1 - t0);
    stats.allocs += allocations.load();
    stats.framesWithAllocs += allocations.load() > 0;
}

// A 2048-sample real transform yields 1025 complex bins (n/2+1). The input is a fixed pattern in
// [−1, 0.999]. The time printed is the mean: total milliseconds × 1000 / runs, in microseconds.
void fftCost() {
    float* in = fftwf_alloc_real(2048);
    fftwf_complex* out = fftwf_alloc_complex(1025);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(2048, in, out, FFTW_ESTIMATE);
    for (int i = 0; i < 2048; ++i) in[i] = float((i * 7919) % 2000) / 1000.0f - 1.0f;
    const int runs = 20000;
    const double t0 = wallMs();
    for (int i = 0; i < runs; ++i) fftwf_execute(plan);
    std::printf("FFT (FFTW single precision, 2048 real samples, FFTW_ESTIMATE): %.2f us each\n",
                (wallMs() - t0) * 1000.0 / runs);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    double seconds = 60;
    for (int i = 1; i < argc; ++i) {
        // A trailing "--seconds" with no value after it is taken as a file name.
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        else files.push_back(argv[i]);
    }
    if (files.empty()) files = {"music/lumo.ogg", "music/lumo.mod"};
    audio::forceSilent(true);
    audio::setClock(nowMs);
    fftCost();
    for (const std::string& file : files) {
        // Case-sensitive: "lumo.mod" is a module, while "x.MOD" and a bare ".mod" are streams.
        const bool module = file.size() > 4 && file.compare(file.size() - 4, 4, ".mod") == 0;
        MusicPlayer music;
        music.loadAndPlay(module ? MusicKind::Module : MusicKind::Stream, file.c_str(), 0);
        // Returns 1 without measuring the remaining files.
        if (!music.channel) return 1;
        // For example, with --seconds 60 and a 45 s track, length is 45.
        const double length = std::min(seconds, music.lengthSeconds());
        std::printf("%s (%s, %.1f s of it)\n", file.c_str(), module ? "module" : "stream", length);
        auto spectrum = std::make_unique<sound::Spectrum>();
        Stats open;   // the first pass makes the analysis (FFTW plan, windows) and opens the second decoder
        timedUpdate(*spectrum, 0, music, open);
        open.print("the first pass (opening)");
        for (const double fps : {60.0, 30.0}) {
            Stats run;
            // An untimed update at 0 s, so each rate's timed frames start from the beginning of
            // the music.
            spectrum->update(0, music);
            // Frames run at i/fps while that is below length. For example, length 60 at 60 fps
            // times frames 1 to 3599.
            for (long i = 1; i / fps < length; ++i) timedUpdate(*spectrum, i / fps, music, run);
            char label[64];
            std::snprintf(label, sizeof label, "playing on at %.0f fps", fps);
            run.print(label);
        }
        Stats jumps;
        // The 200 targets are scattered fractions of length: i=1 gives 0.919, i=2 gives 15838 %
        // 1000 = 0.838.
        for (int i = 0; i < 200; ++i) timedUpdate(*spectrum, length * double((i * 7919) % 1000) / 1000.0, music, jumps);
        jumps.print("jumping (each a jump)");
        music.free();
    }
    audio::shutdown();
    return 0;
}
