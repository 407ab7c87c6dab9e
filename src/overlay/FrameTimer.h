// Frame times of the last 120 frames, in a ring: the average frame time and frames per second.
#pragma once

namespace overlay {

class FrameTimer {
public:
    static constexpr int kFrames = 120;

    // Call once per frame with a millisecond clock (platform::tickMs()); the first call only
    // starts the clock.
    void frame(double nowMs);
    void add(float frameMs);
    void reset();

    int count() const { return count_; }
    float lastMs() const;
    float averageMs() const;  // 0 before the first frame time
    float fps() const;        // 0 before the first frame time

private:
    float ms_[kFrames] = {};
    int next_ = 0;
    int count_ = 0;
    double previousMs_ = 0;
    bool started_ = false;
};

}  // namespace overlay
