// Joins the slices of a capture (`lumo --capture … --part K/N`) into one file, in the order of
// their K: into .mkv by copying their FFV1 and FLAC packets (timestamps rebased), into any other
// kind by decoding them and encoding once through the capture's own writer. Each slice's tag
// (SliceTag.h) is checked first: a missing, repeated, short or foreign slice is refused naming
// it, and nothing is left under the output's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

class ProgressLine;

struct JoinResult {
    std::string error;          // empty on success: one message, naming the slice or the output
    int64_t frames = 0;         // frames written
    bool copied = false;        // packets copied (not decoded and encoded)
    std::string written;        // the output's final name (a frame pattern for a sequence)
};

// `parts`: the slices as they were named to --capture. `progress` (may be null) is updated a frame
// at a time.
JoinResult joinSlices(const std::string& output, const std::vector<std::string>& parts, ProgressLine* progress);

}  // namespace capture
