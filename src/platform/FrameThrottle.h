// At most one frame queued in the GL driver. Mesa's software renderer hands each swapped frame to
// its rasteriser threads and returns at once; with nothing to wait for (off screen, or no vsync)
// a main thread faster than those threads queues frame upon frame, each holding its binned
// triangles until drawn (measured: the shipped show off screen peaked at 250-400 MB resident,
// varying with the machine's load; with the throttle 180 MB, every run). After a swap, the
// frame before it is waited for: the frame just swapped is still drawn while the next is built.
#pragma once

namespace platform {

class FrameThrottle {
public:
    // After a swap, with the window's context current: waits for the frame before, then marks
    // this one. Does nothing where the driver has no fences (before OpenGL 3.2 / ARB_sync).
    void afterSwap();
    // The context is going away (its fences with it).
    void forget() { pending_ = nullptr; }
    // Swaps that waited for the frame before them (for the tests).
    long waits() const { return waits_; }

private:
    void* pending_ = nullptr;   // the last frame's fence (a GLsync)
    long waits_ = 0;
};

}  // namespace platform
