#include "platform/HeapTuning.h"

#include <malloc.h>

#include <cstdlib>

namespace platform {

namespace {

// The user's own setting (the variable, or any of glibc's tunables) is kept.
bool userChose(const char* variable) { return std::getenv(variable) || std::getenv("GLIBC_TUNABLES"); }

}  // namespace

void keepHeapCompact() {
    // setting the threshold also ends its adaptive raising
    if (!userChose("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    if (!userChose("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    // One heap for every thread: the driver's rasteriser threads and the sound thread would
    // otherwise each get a heap of their own, whose freed blocks the main heap's trimming never
    // reaches (measured: the resident peak of the shipped show off screen 274 MB with them,
    // about 240 MB without).
    if (!userChose("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 1);
}

}  // namespace platform
