#include "capture/FrameRange.h"

#include <algorithm>
#include <cmath>

namespace capture {

namespace {

// Far beyond any show (about 130 years at 240 frames a second), and well inside int64_t.
constexpr double FRAME_NUMBER_MAX = 1e12;
// How far, relative to its size, a frame count may lie from a whole number and still be that
// number: two steps of a float, the rounding of a time read as one.
constexpr double FLOAT_SLACK = 2.5e-7;

// The first frame at or after a music time.
int64_t frameAtOrAfter(double seconds, int fps) {
    const double frames = std::clamp(std::isfinite(seconds) ? seconds * double(fps) : 0.0, -FRAME_NUMBER_MAX,
                                     FRAME_NUMBER_MAX);
    const double nearest = std::round(frames);
    if (std::fabs(frames - nearest) <= FLOAT_SLACK * std::max(1.0, std::fabs(frames))) return int64_t(nearest);
    return int64_t(std::ceil(frames));
}

}  // namespace

FrameRange frameRange(double fromSeconds, double toSeconds, int fps) {
    if (fps <= 0) return {};
    return {frameAtOrAfter(fromSeconds, fps), frameAtOrAfter(toSeconds, fps)};
}

double frameSeconds(int64_t frame, int fps) { return fps > 0 ? double(frame) / double(fps) : 0.0; }

}  // namespace capture
