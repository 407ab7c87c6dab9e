#include "platform/HeapTuning.h"

#include <malloc.h>

namespace platform {

void keepHeapCompact() {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);   // setting it also ends the adaptive raising
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

}  // namespace platform
