/*
 * Turns successive clock readings into frame times kept in a ring of kFrames slots. Averages and
 * rates are read back from the slots filled so far.
 */
#include "overlay/FrameTimer.h"

namespace overlay {

void FrameTimer::frame(double nowMs) {
    if (started_) add(float(nowMs - previousMs_));
    previousMs_ = nowMs;
    started_ = true;
}

void FrameTimer::add(float frameMs) {
    ms_[next_] = frameMs < 0 ? 0 : frameMs;  // a clock that steps back counts as no time
    next_ = (next_ + 1) % kFrames;
    if (count_ < kFrames) ++count_;
}

void FrameTimer::reset() {
    next_ = count_ = 0;
    started_ = false;
}

float FrameTimer::lastMs() const { return count_ ? ms_[(next_ + kFrames - 1) % kFrames] : 0; }

float FrameTimer::averageMs() const {
    if (count_ == 0) return 0;
    double sum = 0;
    // The ring fills from slot 0 after construction or reset, so the first count_ slots are
    // exactly the recorded times until it wraps; after that all slots are.
    for (int i = 0; i < count_; ++i) sum += ms_[i];
    return float(sum / count_);
}

float FrameTimer::fps() const {
    const float ms = averageMs();
    return ms > 0 ? 1000.0f / ms : 0;
}

}  // namespace overlay
