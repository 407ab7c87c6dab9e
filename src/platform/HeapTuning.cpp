#include "platform/HeapTuning.h"

#include <malloc.h>

#include <cstdlib>

namespace platform {

void keepHeapCompact() {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);   // setting it also ends the adaptive raising
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    // One heap for every thread, unless the user chose otherwise (MALLOC_ARENA_MAX or glibc's
    // tunables): the driver's rasteriser threads and the sound thread would otherwise each get
    // a heap of their own, whose freed blocks the main heap's trimming never reaches (measured:
    // the resident peak of the shipped show off screen 274 MB with them, about 240 MB without).
    if (!std::getenv("MALLOC_ARENA_MAX") && !std::getenv("GLIBC_TUNABLES")) mallopt(M_ARENA_MAX, 1);
}

}  // namespace platform
