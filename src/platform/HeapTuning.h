// The C library's heap, tuned for a software GL renderer.
#pragma once

namespace platform {

// Mesa's software renderer takes and frees blocks of 64 KB every frame. The C library's
// adaptive threshold soon serves such blocks from the main heap instead of mapping them, where
// they fragment it: resident memory then grows from ~200 MB to well over a gigabyte over the
// show. A fixed threshold of 64 KB maps them and gives them back when freed. Every thread then
// shares the one heap (unless MALLOC_ARENA_MAX or GLIBC_TUNABLES is set). Call first in main.
void keepHeapCompact();

}  // namespace platform
