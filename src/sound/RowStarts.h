// Where each row of a module starts, to the sample frame, as the song plays at a given rate:
// the table behind a module show's track rows (a key on row 64 lands on the tracker's row 64).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

struct PlayedRowStart {
    uint64_t frame;   // the row's first sample frame from the song's start
    int32_t order;
    int32_t row;      // within its order's pattern
};

// Plays the module (its file's bytes) through once, silently, at `rate` frames a second, and
// lists every row as it starts, in play order, up to `framesMax` frames. Empty when libopenmpt
// cannot read the module.
std::vector<PlayedRowStart> findRowStarts(const std::string& moduleBytes, int32_t rate, uint64_t framesMax);

}  // namespace audio
