// Where a channel was at each output frame: the mixer leaves a mark whenever the channel's
// position stops following from the previous mark, so that the position at the frame being heard
// can be looked up even though the decoder is already a device buffer ahead.
#pragma once

#include <cstdint>

namespace audio {

class PositionTrail {
public:
    // From `frame` on the position is `position`, growing by `perFrame` each frame.
    // Marks at or after `frame` are dropped first (a seek overrides what was rendered ahead).
    void mark(uint64_t frame, uint64_t position, uint32_t perFrame);
    void reset(uint64_t frame, uint64_t position);
    uint64_t at(uint64_t frame) const;

private:
    struct Mark {
        uint64_t frame;
        uint64_t position;
        uint32_t perFrame;
    };
    static constexpr int kMarks = 256;
    const Mark& nth(int i) const { return marks_[(first_ + i) % kMarks]; }

    Mark marks_[kMarks] = {};
    int first_ = 0;
    int count_ = 0;
};

}  // namespace audio
