/*
 * Keeps a ring of up to 256 marks in frame order, each a frame, a position and a per-frame step;
 * mark trims and appends, and at extrapolates from the latest mark at or before a frame.
 */
#include "sound/PositionTrail.h"

namespace audio {

void PositionTrail::reset(uint64_t frame, uint64_t position) {
    first_ = 0;
    count_ = 1;
    marks_[0] = Mark{frame, position, 0};
}

void PositionTrail::mark(uint64_t frame, uint64_t position, uint32_t perFrame) {
    while (count_ > 0 && nth(count_ - 1).frame >= frame) --count_;
    if (count_ > 0) {
        const Mark& last = nth(count_ - 1);
        // E.g. last mark frame 100, position 1000, step 2: mark(110, 1020, 2) already follows from
        // it and adds nothing.
        const uint64_t expected = last.position + (frame - last.frame) * last.perFrame;
        if (expected == position && last.perFrame == perFrame) return;
    }
    if (count_ == kMarks) {  // the oldest mark lies far behind anything still to be heard
        first_ = (first_ + 1) % kMarks;
        --count_;
    }
    marks_[(first_ + count_) % kMarks] = Mark{frame, position, perFrame};
    ++count_;
}

uint64_t PositionTrail::at(uint64_t frame) const {
    if (count_ == 0) return 0;
    for (int i = count_ - 1; i >= 0; --i) {
        const Mark& m = nth(i);
        if (m.frame <= frame) return m.position + (frame - m.frame) * m.perFrame;
    }
    // A frame before every mark gets the oldest mark's position.
    return nth(0).position;
}

}  // namespace audio
