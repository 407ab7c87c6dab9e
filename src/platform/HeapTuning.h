// The C library's heap, tuned for a software GL renderer.
#pragma once

namespace platform {

// Mesa's software renderer takes and frees blocks of 64 KB every frame. The C library's
// adaptive threshold soon serves bigger blocks from the main heap instead of mapping them, where
// they fragment it: resident memory then grew from ~200 MB to well over a gigabyte over the
// show. A fixed threshold of 256 KB keeps the renderer's 64 KB blocks in the heap, reused frame
// after frame (with at most one frame queued in the driver, FrameThrottle.h, their number is
// bounded), and maps the larger ones (pictures, buffers), given back when freed. (At 64 KB every
// such block was mapped and unmapped: ~6,000 munmap a second, a sixth of each frame's processor
// time.) Every thread shares the one heap. Each setting the user made (MALLOC_MMAP_THRESHOLD_,
// MALLOC_TRIM_THRESHOLD_, MALLOC_ARENA_MAX, or GLIBC_TUNABLES) is kept. Call first in main.
void keepHeapCompact();

}  // namespace platform
