// Audio samples against video frames: frame i covers the samples from floor(i * rate / fps) to
// floor((i + 1) * rate / fps), so the sound never drifts from the pictures, however long the
// capture, and a capture that starts at frame n starts at exactly the right sample.
#pragma once

#include <cstdint>

namespace capture {

// Samples (per channel) before frame `frameIndex`.
int64_t samplesBeforeFrame(int64_t frameIndex, int fps, int sampleRate);

// Samples (per channel) that belong to frame `frameIndex`: rate / fps on average, each exact.
int samplesForFrame(int64_t frameIndex, int fps, int sampleRate);

}  // namespace capture
