// The frames of a capture, in whole frames of its rate: frame n shows music time n / fps. The
// frames between two music times are those whose time lies from the first up to, not including,
// the second: frames ceil(from · fps) to ceil(to · fps) − 1. A time that is a frame's time but
// for a float's rounding (3.05 read as 3.0499999) counts as that frame's. So a time falls on
// the same frame whatever range it lies in, ranges of a length hold the same count wherever they
// lie, and ranges that meet share no frame and leave none out (a capture cut in slices gives the
// frames of the whole).
#pragma once

#include <cstdint>

namespace capture {

struct FrameRange {
    int64_t first = 0;   // the first frame's number
    int64_t end = 0;     // one past the last
    int64_t count() const { return end > first ? end - first : 0; }
};

// The frames from one music time up to another (seconds) at `fps`; a time that is not finite
// counts as 0.
FrameRange frameRange(double fromSeconds, double toSeconds, int fps);
// The music time (seconds) frame `frame` shows.
double frameSeconds(int64_t frame, int fps);

}  // namespace capture
