#include "sound/Spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Log.h"
#include "sound/ZYL_SoundSys.h"

namespace sound {

namespace {

constexpr int64_t kNoWindow = std::numeric_limits<int64_t>::min();
constexpr double kMaxSeconds = 1e9;   // far past any tune; keeps the frame count in range

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The slot of grid window m (m may be negative: the windows before the tune's start).
int slotOf(int64_t m) { return int(m - floorDiv(m, Spectrum::kSteps) * Spectrum::kSteps); }

uint8_t levelByte(float magnitude) {
    const float db = 20.0f * std::log10(std::max(magnitude, 1e-20f));
    const float v = std::floor((db - Spectrum::kMinDb) * (255.0f / (Spectrum::kMaxDb - Spectrum::kMinDb)));
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

uint8_t sampleByte(float s) { return uint8_t(std::clamp(std::floor(128.0f * (1.0f + s)), 0.0f, 255.0f)); }

}  // namespace

Spectrum::Spectrum() {
    silence();
    in_ = fftwf_alloc_real(kFftSize);
    out_ = reinterpret_cast<float*>(fftwf_alloc_complex(kFftSize / 2 + 1));
    plan_ = fftwf_plan_dft_r2c_1d(kFftSize, in_, reinterpret_cast<fftwf_complex*>(out_), FFTW_ESTIMATE);
    const double pi = std::acos(-1.0);
    for (int n = 0; n < kFftSize; ++n) hann_[n] = float(0.5 - 0.5 * std::cos(2.0 * pi * n / kFftSize));
    double sum = 0;
    for (int k = 0; k < kSteps; ++k) sum += (1.0 - kSmoothing) * std::pow(double(kSmoothing), k);
    for (int k = 0; k < kSteps; ++k) weights_[k] = float((1.0 - kSmoothing) * std::pow(double(kSmoothing), k) / sum);
    std::fill(gridAt_, gridAt_ + kSteps, kNoWindow);
}

Spectrum::~Spectrum() {
    if (plan_) fftwf_destroy_plan(plan_);
    fftwf_free(in_);
    fftwf_free(out_);
}

void Spectrum::silence() {
    for (int i = 0; i < kSpectrumBins; ++i) {
        texels_[i] = 0;
        texels_[kSpectrumBins + i] = 128;
    }
}

void Spectrum::follow(const MusicPlayer& music) {
    if (music.channel == followed_) return;
    followed_ = music.channel;
    samples_.close();
    std::fill(gridAt_, gridAt_ + kSteps, kNoWindow);
    if (!music.channel) return;
    std::string error;
    if (!samples_.open(music.kind, music.file.c_str(), music.fileOffset, error))
        platform::warn("spectrum", "%s: %s; the music's spectrum stays silent", music.file.c_str(), error.c_str());
}

void Spectrum::magnitudes(int64_t endFrame, float* out) {
    samples_.read(endFrame - kFftSize, kFftSize, raw_);
    for (int n = 0; n < kFftSize; ++n) in_[n] = raw_[n] * hann_[n];
    if (plan_) fftwf_execute(plan_);
    for (int k = 0; k < kSpectrumBins; ++k)
        out[k] = std::sqrt(out_[2 * k] * out_[2 * k] + out_[2 * k + 1] * out_[2 * k + 1]) / float(kFftSize);
}

void Spectrum::update(double showSeconds, const MusicPlayer& music) {
    follow(music);
    if (!samples_.isOpen() || !plan_) {
        silence();
        return;
    }
    const double t = std::isfinite(showSeconds) ? std::clamp(showSeconds, 0.0, kMaxSeconds) : 0.0;
    const int64_t end = std::llround(t * MusicSamples::kRate);
    // The last grid point before the frame, and the windows that end at it and the points before.
    const int64_t last = floorDiv(end - 1, kStepFrames);
    for (int64_t m = last - kSteps + 1; m <= last; ++m) {   // oldest first: the reads run forward
        const int slot = slotOf(m);
        if (gridAt_[slot] == m) continue;
        magnitudes(m * kStepFrames, grid_[slot]);
        gridAt_[slot] = m;
    }
    magnitudes(end, current_);
    const float a = float(std::pow(double(kSmoothing), double(end - last * kStepFrames) / kStepFrames));
    int slots[kSteps];
    for (int k = 0; k < kSteps; ++k) slots[k] = slotOf(last - k);
    for (int b = 0; b < kSpectrumBins; ++b) {
        float smoothed = 0;
        for (int k = 0; k < kSteps; ++k) smoothed += weights_[k] * grid_[slots[k]][b];
        texels_[b] = levelByte((1.0f - a) * current_[b] + a * smoothed);
    }
    // The waveform: the window's last samples.
    for (int i = 0; i < kSpectrumBins; ++i) texels_[kSpectrumBins + i] = sampleByte(raw_[kFftSize - kSpectrumBins + i]);
}

}  // namespace sound
