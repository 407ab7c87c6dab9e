#include "capture/AudioPacing.h"

namespace capture {

int64_t samplesBeforeFrame(int64_t frameIndex, int fps, int sampleRate) {
    if (fps <= 0 || frameIndex <= 0) return 0;
    // Whole seconds first, so that the product cannot overflow for any realistic length.
    const int64_t seconds = frameIndex / fps, rest = frameIndex % fps;
    return seconds * sampleRate + rest * sampleRate / fps;
}

int samplesForFrame(int64_t frameIndex, int fps, int sampleRate) {
    if (frameIndex < 0) return 0;
    return int(samplesBeforeFrame(frameIndex + 1, fps, sampleRate) - samplesBeforeFrame(frameIndex, fps, sampleRate));
}

}  // namespace capture
