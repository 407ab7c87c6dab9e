// Heap allocations per frame of the shipped show, headless on a clock of frames.
//
//   cmake --build build/release --target bench_frame_allocs stage
//   cd build/release/show && ../bench_frame_allocs [--fps N] [--to SECONDS] [--sites N]
//
// This program defines malloc, calloc, realloc, the aligned allocators and every operator new
// itself (forwarding to glibc's own entry points), so every allocation of the process passes
// here, Mesa's and its render threads' included. Each one is charged, by its call stack, to the
// first caller outside the C and C++ runtimes: our code (this program and libzylEngineFW.so) or
// a library (Mesa, SDL, the decoders). Library allocations are also charged to the nearest frame
// of our code above them, which names the call of ours that caused them.
//
// The first pass through the show also makes what is made on first use; "steady" frames are the
// ones in which no event played (no scene change, no load).
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "HeadlessShow.h"

extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {

// --- where an address lies ----------------------------------------------------------------
struct Range {
    // Half-open address range [from, to) of one executable segment in memory, as filled in by
    // addModule.
    uintptr_t from = 0, to = 0;
};
constexpr int RANGE_MAX = 64;
// Each list holds at most RANGE_MAX segments, and addModule drops any beyond that. An address in a
// dropped segment falls outside both lists and is counted as a library's.
Range ourRanges[RANGE_MAX], runtimeRanges[RANGE_MAX];
int ourCount = 0, runtimeCount = 0;

// Linear scan over at most 64 entries. True when a lies in any of the first n ranges.
bool inRanges(const Range* r, int n, uintptr_t a) {
    for (int i = 0; i < n; ++i)
        if (a >= r[i].from && a < r[i].to) return true;
    return false;
}

// Callback for dl_iterate_phdr, run once per loaded module. The main program (empty name) and any
// module whose base name contains zylEngineFW are ours. The C, C++, gcc support and math libraries
// and the dynamic loader are runtime. Returning 0 lets the iteration go on to the next module.
int addModule(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name ? info->dlpi_name : "";
    const char* base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    const bool ours = name[0] == '\0' || std::strstr(base, "zylEngineFW") != nullptr;
    const bool runtime = std::strncmp(base, "libc.so", 7) == 0 || std::strncmp(base, "libstdc++", 9) == 0 ||
                         std::strncmp(base, "libgcc_s", 8) == 0 || std::strncmp(base, "libm.so", 7) == 0 ||
                         std::strncmp(base, "ld-linux", 8) == 0;
    // Other modules record nothing, so any address outside both lists is taken as a library's.
    if (!ours && !runtime) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        // Only loadable, executable segments hold code that a return address can point into. Data
        // segments are skipped.
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        // dlpi_addr is the module's load bias, so bias plus p_vaddr is the run-time start. For
        // example, bias 0x7f0000000000, p_vaddr 0x1000 and p_memsz 0x2000 give [0x7f0000001000,
        // 0x7f0000003000).
        Range r{info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz};
        if (ours && ourCount < RANGE_MAX) ourRanges[ourCount++] = r;
        if (runtime && runtimeCount < RANGE_MAX) runtimeRanges[runtimeCount++] = r;
    }
    return 0;
}

// The allocation hooks live in a section of their own, so the walk can step over them.
extern "C" char __start_alloc_hooks[], __stop_alloc_hooks[];
// The linker defines __start_ and __stop_ symbols around a section whose name is a C identifier.
// These bound every function placed in alloc_hooks, so the walk in note can skip frames inside the
// hooks.
bool inHooks(uintptr_t a) { return a >= uintptr_t(__start_alloc_hooks) && a < uintptr_t(__stop_alloc_hooks); }

// --- counts ---------------------------------------------------------------------------------
std::atomic<bool> counting{false};
// Each library stack that note prints takes one from this count. main arms it once.
std::atomic<int> stacksLeft{0};   // --stacks N: the call stacks of N library allocations, to stderr
// allCount counts every noted allocation and ourCount_ those first charged to our code.
// ourNewCount is the part of ourCount_ that came through operator new. main zeroes all three
// before each frame.
std::atomic<long> allCount{0}, ourCount_{0}, ourNewCount{0};
// Per-thread re-entry guard: allocations made while note runs (by backtrace or the printing)
// return early and are neither counted nor walked.
thread_local bool inside = false;

// Library allocations by the nearest frame of ours above them (0: none, another thread).
struct Site {
    uintptr_t ours = 0;
    uintptr_t library = 0;   // one library frame, to name the library
    long count = 0;
    // Whether the first non-hook, non-runtime frame was ours. Together with ours it forms the key
    // of a site.
    bool isOurs = false;
};
constexpr int SITE_MAX = 4096;
// Open-addressed table in which a slot with count 0 is free. main clears the whole table at once
// after start-up.
Site sites[SITE_MAX];
// A spin lock on atomic_flag, the one atomic type the standard guarantees to be lock-free, guards
// the table across the threads that allocate.
std::atomic_flag sitesLock = ATOMIC_FLAG_INIT;

// Finds the slot for the key (ours, isOurs) by linear probing from a hash and adds one to it. The
// first free slot met is claimed for the key. When every slot holds another key, the loop ends
// without counting.
void chargeSite(uintptr_t ours, uintptr_t library, bool isOurs) {
    while (sitesLock.test_and_set(std::memory_order_acquire)) {
    }
    // Multiplicative hash of the address, shifted right by 7. Equality is tested on the full key
    // below, so a collision only costs extra probes.
    size_t h = (ours * 0x9E3779B97F4A7C15ull + isOurs) >> 7;
    for (int probe = 0; probe < SITE_MAX; ++probe, ++h) {
        Site& s = sites[h % SITE_MAX];
        // Slots are only ever freed all together, so a free slot means the key is not stored
        // further along the chain, and it is claimed here.
        if (s.count == 0) {
            s.ours = ours;
            s.library = library;
            s.isOurs = isOurs;
        }
        // Right after a claim this test matches too, so a new site starts with a count of 1.
        if (s.ours == ours && s.isOurs == isOurs) {
            ++s.count;
            break;
        }
    }
    sitesLock.clear(std::memory_order_release);
}

enum class Kind { Malloc, New };

// Kept out of line and placed in alloc_hooks, so its own frame lies inside the hook range and is
// skipped in the walk.
__attribute__((section("alloc_hooks"), noinline)) void note(Kind kind) {
    // counting is true only while main runs start-up or a frame. Allocations at other times pass
    // through uncounted.
    if (!counting.load(std::memory_order_relaxed) || inside) return;
    inside = true;
    allCount.fetch_add(1, std::memory_order_relaxed);
    void* frames[64];
    // Up to 64 return addresses, innermost first. On a deeper stack, a frame of ours beyond the
    // 64th is not seen and nearestOurs stays 0.
    const int n = backtrace(frames, 64);
    bool isOurs = false, decided = false;
    uintptr_t nearestOurs = 0, library = 0;
    // The walk goes outward from the allocator and skips hook and runtime frames. The first frame
    // left decides ours or library, and the walk stops at the first frame of ours. Example: hook,
    // libstdc++, then a graphics driver, then our draw call. The driver frame is first, so isOurs
    // is false, library is the driver address and nearestOurs is the draw call.
    for (int i = 0; i < n; ++i) {
        const uintptr_t a = uintptr_t(frames[i]) - 1;   // inside the call, not after it
        if (inHooks(a) || inRanges(runtimeRanges, runtimeCount, a)) continue;
        const bool mine = inRanges(ourRanges, ourCount, a);
        if (!decided) {
            decided = true;
            isOurs = mine;
            if (!mine) library = a;
        }
        if (mine) {
            nearestOurs = a;
            break;
        }
    }
    // The relaxed load skips the atomic decrement once the budget is spent. fetch_sub returns the
    // old value, so each positive value prints one stack.
    if (!isOurs && stacksLeft.load(std::memory_order_relaxed) > 0 && stacksLeft.fetch_sub(1) > 0) {
        // Writes the symbolised frames straight to file descriptor 2 (stderr).
        backtrace_symbols_fd(frames, n, 2);
        static const char rule[] = "----\n";
        fwrite(rule, 1, sizeof rule - 1, stderr);
    }
    if (isOurs) {
        ourCount_.fetch_add(1, std::memory_order_relaxed);
        if (kind == Kind::New) ourNewCount.fetch_add(1, std::memory_order_relaxed);
    }
    // Every counted allocation is charged to a site: an allocation of ours under its own frame, a
    // library one under the nearest frame of ours above it.
    chargeSite(nearestOurs, library, isOurs);
    inside = false;
}

// The same section and noinline for every replacement entry point below, so each of them is
// skipped in the walk as well.
#define ALLOC_HOOK __attribute__((section("alloc_hooks"), noinline))

// Shared path for malloc and the plain news: note the allocation, then call glibc's own malloc,
// which these definitions do not reach.
ALLOC_HOOK void* counted(size_t n, Kind kind) {
    note(kind);
    return __libc_malloc(n);
}
ALLOC_HOOK void* countedNew(size_t n) {
    // new of 0 bytes must still return a unique pointer, so 0 becomes 1. Throwing on null is what
    // the plain new must do.
    void* p = counted(n ? n : 1, Kind::New);
    if (!p) throw std::bad_alloc();
    return p;
}
// Aligned news count as New and go to glibc's memalign. The aligned deletes below release them
// with plain free.
ALLOC_HOOK void* countedAlignedNew(size_t n, size_t align) {
    note(Kind::New);
    void* p = __libc_memalign(align, n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

extern "C" {
// A malloc defined in the executable takes the place of glibc's for every shared library of the
// process, through symbol interposition.
ALLOC_HOOK void* malloc(size_t n) { return counted(n, Kind::Malloc); }
// Releases are not counted, only allocations.
ALLOC_HOOK void free(void* p) { __libc_free(p); }
ALLOC_HOOK void* calloc(size_t n, size_t size) {
    note(Kind::Malloc);
    return __libc_calloc(n, size);
}
// Each realloc counts once, whether or not the block moves.
ALLOC_HOOK void* realloc(void* p, size_t n) {
    note(Kind::Malloc);
    return __libc_realloc(p, n);
}
ALLOC_HOOK void* memalign(size_t align, size_t n) {
    note(Kind::Malloc);
    return __libc_memalign(align, n);
}
// aligned_alloc, posix_memalign, valloc and pvalloc all route through memalign, so each counts
// exactly once, as Malloc.
ALLOC_HOOK void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
ALLOC_HOOK int posix_memalign(void** out, size_t align, size_t n) {
    // Alignment must be a power of two no smaller than a pointer. For example, 24 fails because 24
    // & 23 is 16, and 4 fails on a 64-bit build because it is below 8.
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    void* p = memalign(align, n);
    // On failure *out is left untouched and the error number is returned.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
ALLOC_HOOK void* valloc(size_t n) { return memalign(4096, n); }
// pvalloc also rounds the size up to whole 4096-byte pages: 5000 becomes (5000 + 4095) & ~4095 =
// 8192.
ALLOC_HOOK void* pvalloc(size_t n) { return memalign(4096, (n + 4095) & ~size_t(4095)); }
}

// All operator new forms count as Kind::New, which is what lets ourNewCount separate them from
// malloc.
ALLOC_HOOK void* operator new(size_t n) { return countedNew(n); }
ALLOC_HOOK void* operator new[](size_t n) { return countedNew(n); }
// The nothrow forms return null instead of throwing.
ALLOC_HOOK void* operator new(size_t n, const std::nothrow_t&) noexcept { return counted(n ? n : 1, Kind::New); }
ALLOC_HOOK void* operator new[](size_t n, const std::nothrow_t&) noexcept { return counted(n ? n : 1, Kind::New); }
ALLOC_HOOK void* operator new(size_t n, std::align_val_t a) { return countedAlignedNew(n, size_t(a)); }
ALLOC_HOOK void* operator new[](size_t n, std::align_val_t a) { return countedAlignedNew(n, size_t(a)); }
// Every delete goes straight to glibc's free without a note, since releases are not counted.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }

namespace {

// One frame's three counts and its music time. steady is true when no event played during the
// frame.
struct FrameCount {
    float musicTime;
    long all, ours, ourNew;
    bool steady;
};

// Formats a as "demangled symbol+offset [module+offset]", with a placeholder for 0 or an address
// dladdr cannot resolve. __cxa_demangle returns a malloc'd buffer, or null on failure, in which
// case the raw symbol name is printed. Either way the result is freed at the end.
void describe(uintptr_t a, char* out, size_t size) {
    Dl_info info{};
    if (a == 0 || !dladdr(reinterpret_cast<void*>(a), &info)) {
        std::snprintf(out, size, "(no frame of ours)");
        return;
    }
    const char* module = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
    module = module ? module + 1 : (info.dli_fname ? info.dli_fname : "?");
    int status = 0;
    char* name = info.dli_sname ? abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status) : nullptr;
    std::snprintf(out, size, "%s+0x%lx [%s+0x%lx]", name ? name : (info.dli_sname ? info.dli_sname : "?"),
                  (unsigned long)(a - uintptr_t(info.dli_saddr)), module,
                  (unsigned long)(a - uintptr_t(info.dli_fbase)));
    std::free(name);
}

// Base file name of the module that holds a, or "-" when none is found.
const char* moduleOf(uintptr_t a) {
    Dl_info info{};
    if (a == 0 || !dladdr(reinterpret_cast<void*>(a), &info) || !info.dli_fname) return "-";
    const char* slash = std::strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

// Nearest-rank percentile of a sorted copy, at index round(p·(n−1)). With 5 values and p 0.99,
// 0.99·4 + 0.5 = 4.46 gives index 4, the maximum. An empty vector gives 0.
long percentile(std::vector<long> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Prints the mean, median, 99th percentile and maximum of one member, chosen through a pointer to
// member. steadyOnly keeps only the frames where no event played.
void summary(const char* label, const std::vector<FrameCount>& frames, long FrameCount::*field, bool steadyOnly) {
    std::vector<long> v;
    double sum = 0;
    for (const FrameCount& f : frames)
        if (!steadyOnly || f.steady) {
            v.push_back(f.*field);
            sum += double(f.*field);
        }
    std::printf("  %-34s mean %8.1f  median %6ld  p99 %6ld  max %6ld\n", label, v.empty() ? 0.0 : sum / double(v.size()),
                percentile(v, 0.5), percentile(v, 0.99), v.empty() ? 0 : *std::max_element(v.begin(), v.end()));
}

}  // namespace

int main(int argc, char** argv) {
    double fps = 30, to = 1e9;
    int siteRows = 12, stacks = 0;
    // Options come in name-value pairs. An unknown name is skipped with its value, and a name left
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        // fps is held at 1 or more, so the frame step of 1000/fps stays finite.
        if (!std::strcmp(argv[i], "--fps")) fps = std::max(1.0, std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--to")) to = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--sites")) siteRows = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--stacks")) stacks = std::atoi(argv[i + 1]);
    }
    void* warm[4];
    backtrace(warm, 4);   // loads the unwinder before any counting
    // The ranges must exist before counting starts, since note classifies every frame against
    // them. Frames of modules loaded later fall outside both lists and are counted as library.
    dl_iterate_phdr(addModule, nullptr);

    // Loading allocates in our code: counting it shows the split works.
    counting = true;
    // All of loading and the warm-up is counted as one block. Its totals are read before the
    // per-frame resets wipe them.
    const bool started = headless::start(800, 600);
    counting = false;
    if (!started) return 1;
    const long loadAll = allCount.load(), loadOurs = ourCount_.load(), loadNew = ourNewCount.load();
    // Clears the site table, so the call-site report covers frames only. Start-up survives only in
    // the three totals.
    for (Site& s : sites) s = Site{};
    DemoEngine& e = headless::engine();
    std::vector<FrameCount> frames;
    frames.reserve(size_t(fps * 200));
    std::vector<std::string> events;
    events.reserve(frames.capacity());
    bool done = false;
    const double startMs = headless::clockMs;
    // Frame i is at startMs + i·1000/fps. At 30 fps the step is 33.33 ms, so frame 3 is at startMs
    // + 100 ms.
    for (long i = 0; !done; ++i) {
        const double ms = startMs + double(i) * 1000.0 / fps;
        // Read before the frame runs, so each row carries the music time at which its frame began.
        const float t = e.frameTime().musicTime;
        // Stops past --to, or after fps·400 frames (12000 at 30 fps), even if the music never
        // reports its end.
        if (t > to || i > long(fps * 400)) break;
        // Reset every frame so each row holds only that frame's allocations. The site table keeps
        // adding up across all frames.
        allCount = ourCount_ = ourNewCount = 0;
        // Arms the stack printing once, in the first frame past 5 seconds of music.
        if (t > 5 && stacks > 0) {   // a steady frame of the first scene
            stacksLeft = stacks;
            stacks = 0;
        }
        counting = true;
        headless::frame(ms, done);
        counting = false;
        // A frame is steady when eventsOfFrame stayed empty through it.
        frames.push_back({t, allCount.load(), ourCount_.load(), ourNewCount.load(), headless::eventsOfFrame[0] == '\0'});
        // Kept at the same index as frames, so the report can name what played in a frame.
        events.emplace_back(headless::eventsOfFrame);
    }

    std::printf("allocations per frame, %zu frames at %.0f fps on the frame clock (800x600)\n", frames.size(), fps);
    std::printf(" start-up (loading and the warm-up): %ld allocations, %ld of our code (%ld operator new)\n", loadAll,
                loadOurs, loadNew);
    std::printf(" every frame:\n");
    summary("everything (malloc, Mesa incl.)", frames, &FrameCount::all, false);
    summary("our code", frames, &FrameCount::ours, false);
    summary("our code, operator new", frames, &FrameCount::ourNew, false);
    std::printf(" steady frames (no event played):\n");
    summary("everything (malloc, Mesa incl.)", frames, &FrameCount::all, true);
    summary("our code", frames, &FrameCount::ours, true);
    summary("our code, operator new", frames, &FrameCount::ourNew, true);

    std::printf(" by section (steady frames, everything / ours):\n");
    // Mean allocations over the steady frames of each section. A section with no steady frame
    // shows 0.
    for (int s = 0; s < headless::SECTION_COUNT; ++s) {
        long n = 0, all = 0, ours = 0;
        for (const FrameCount& f : frames)
            if (f.steady && headless::sectionAt(f.musicTime) == s) {
                ++n;
                all += f.all;
                ours += f.ours;
            }
        std::printf("  %-34s %8.1f %8.2f\n", headless::SECTIONS[s].name, n ? double(all) / double(n) : 0.0,
                    n ? double(ours) / double(n) : 0.0);
    }

    long steadyWithOurs = 0;
    // The bool adds 0 or 1, so this counts steady frames that had any allocation of ours.
    for (const FrameCount& f : frames) steadyWithOurs += f.steady && f.ours > 0;
    std::printf(" steady frames with allocations of ours: %ld\n", steadyWithOurs);
    std::printf(" frames with the most allocations of ours:\n");
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Orders frame indices by allocations of ours, most first. The loop prints at most 8 and stops
    // at the first frame with none.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frames[a].ours > frames[b].ours; });
    for (size_t k = 0; k < order.size() && k < 8 && frames[order[k]].ours > 0; ++k) {
        const FrameCount& f = frames[order[k]];
        std::printf("  %7.2f s  ours %5ld  all %6ld  %s\n", double(f.musicTime), f.ours, f.all, events[order[k]].c_str());
    }

    std::vector<Site> list;
    long total = 0;
    for (const Site& s : sites)
        if (s.count > 0) {
            list.push_back(s);
            total += s.count;
        }
    std::sort(list.begin(), list.end(), [](const Site& a, const Site& b) { return a.count > b.count; });
    std::printf(" call sites of ours, all frames (%ld allocations):\n", total);
    char where[512];
    for (int k = 0; k < siteRows && k < int(list.size()); ++k) {
        // For a library row, where names the nearest frame of ours that led to the allocation, and
        // the module column names the library from its first library frame.
        describe(list[size_t(k)].ours, where, sizeof where);
        std::printf("  %8ld  %-5s %-22s %s\n", list[size_t(k)].count, list[size_t(k)].isOurs ? "ours" : "lib",
                    list[size_t(k)].isOurs ? "" : moduleOf(list[size_t(k)].library), where);
    }
    // Runs with counting off, so tearing the show down is not counted.
    headless::stop();
    return 0;
}
