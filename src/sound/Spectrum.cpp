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

// What update works with: made on first need, kept until release.
struct Spectrum::Analysis {
    Analysis();
    ~Analysis();
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;
    void follow(const MusicPlayer& music);
    // |X_k| / N of the window of samples that ends before `endFrame`; its raw samples stay in raw.
    void magnitudes(int64_t endFrame, float* out);

    MusicSamples samples;
    uint32_t followed = 0;          // the player's channel the samples were opened for
    fftwf_plan_s* plan = nullptr;   // made once: FFTW_ESTIMATE, real to complex, in to out
    float* in = nullptr;            // kFftSize, FFTW's aligned memory
    float* out = nullptr;           // (kFftSize / 2 + 1) complex values
    float raw[kFftSize] = {};
    float hann[kFftSize] = {};
    float weights[kSteps] = {};
    float grid[kSteps][kSpectrumBins] = {};   // magnitudes of grid window m in slot m mod kSteps
    int64_t gridAt[kSteps] = {};              // which window each slot holds
    float current[kSpectrumBins] = {};
};

Spectrum::Analysis::Analysis() {
    in = fftwf_alloc_real(kFftSize);
    out = reinterpret_cast<float*>(fftwf_alloc_complex(kFftSize / 2 + 1));
    plan = fftwf_plan_dft_r2c_1d(kFftSize, in, reinterpret_cast<fftwf_complex*>(out), FFTW_ESTIMATE);
    const double pi = std::acos(-1.0);
    for (int n = 0; n < kFftSize; ++n) hann[n] = float(0.5 - 0.5 * std::cos(2.0 * pi * n / kFftSize));
    double sum = 0;
    for (int k = 0; k < kSteps; ++k) sum += (1.0 - kSmoothing) * std::pow(double(kSmoothing), k);
    for (int k = 0; k < kSteps; ++k) weights[k] = float((1.0 - kSmoothing) * std::pow(double(kSmoothing), k) / sum);
    std::fill(gridAt, gridAt + kSteps, kNoWindow);
}

Spectrum::Analysis::~Analysis() {
    if (plan) fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

Spectrum::Spectrum() { silence(); }

Spectrum::~Spectrum() = default;

void Spectrum::release() {
    if (!analysis_) return;   // the usual case, each pass of a show that hears no music
    analysis_.reset();
    silence();
}

void Spectrum::silence() {
    for (int i = 0; i < kSpectrumBins; ++i) {
        texels_[i] = 0;
        texels_[kSpectrumBins + i] = 128;
    }
}

void Spectrum::Analysis::follow(const MusicPlayer& music) {
    if (music.channel == followed) return;
    followed = music.channel;
    samples.close();
    std::fill(gridAt, gridAt + kSteps, kNoWindow);
    if (!music.channel) return;
    std::string error;
    if (!samples.open(music.kind, music.file.c_str(), music.fileOffset, error))
        platform::warn("spectrum", "%s: %s; the music's spectrum stays silent", music.file.c_str(), error.c_str());
}

void Spectrum::Analysis::magnitudes(int64_t endFrame, float* to) {
    samples.read(endFrame - kFftSize, kFftSize, raw);
    for (int n = 0; n < kFftSize; ++n) in[n] = raw[n] * hann[n];
    if (plan) fftwf_execute(plan);
    for (int k = 0; k < kSpectrumBins; ++k)
        to[k] = std::sqrt(out[2 * k] * out[2 * k] + out[2 * k + 1] * out[2 * k + 1]) / float(kFftSize);
}

void Spectrum::update(double showSeconds, const MusicPlayer& music) {
    if (!analysis_) analysis_ = std::make_unique<Analysis>();
    Analysis& a = *analysis_;
    a.follow(music);
    if (!a.samples.isOpen() || !a.plan) {
        silence();
        return;
    }
    const double t = std::isfinite(showSeconds) ? std::clamp(showSeconds, 0.0, kMaxSeconds) : 0.0;
    const int64_t end = std::llround(t * MusicSamples::kRate);
    // The last grid point before the frame, and the windows that end at it and the points before.
    const int64_t last = floorDiv(end - 1, kStepFrames);
    for (int64_t m = last - kSteps + 1; m <= last; ++m) {   // oldest first: the reads run forward
        const int slot = slotOf(m);
        if (a.gridAt[slot] == m) continue;
        a.magnitudes(m * kStepFrames, a.grid[slot]);
        a.gridAt[slot] = m;
    }
    a.magnitudes(end, a.current);
    const float kept = float(std::pow(double(kSmoothing), double(end - last * kStepFrames) / kStepFrames));
    int slots[kSteps];
    for (int k = 0; k < kSteps; ++k) slots[k] = slotOf(last - k);
    for (int b = 0; b < kSpectrumBins; ++b) {
        float smoothed = 0;
        for (int k = 0; k < kSteps; ++k) smoothed += a.weights[k] * a.grid[slots[k]][b];
        texels_[b] = levelByte((1.0f - kept) * a.current[b] + kept * smoothed);
    }
    // The waveform: the window's last samples.
    for (int i = 0; i < kSpectrumBins; ++i) texels_[kSpectrumBins + i] = sampleByte(a.raw[kFftSize - kSpectrumBins + i]);
}

}  // namespace sound
