// What a shader hears: the music's spectrum and waveform at the frame's time, as a 512 × 2
// picture of bytes (row 0: 512 bins of a 2048-sample FFT, −100…−30 dB mapped to 0…255 and
// smoothed over time; row 1: the last 512 samples, 128 = silence). Silence until made.
//
// Made from the music's own file, decoded a second time (MusicSamples.h), at the frame's show
// time: the window is the 2048 samples before it (live: up to the sample being heard; a
// capture: up to the frame's first sample). Bin k is k × 44100 / 2048 Hz of the Hann-windowed mono mix, its
// magnitude |X_k| / 2048. Smoothing is the usual 0.8 of the last value for 60 analyses a second,
// worked out on a fixed grid of show time rather than on the frames shown: the value at time t
// is (1 − a) × |X(t)| + a × S, where S is the smoothed value at the last grid point before t
// (grid points 1/60 s of sound apart, S made of the 20 windows ending at the grid points up to
// it, weights 0.2 × 0.8^k, scaled to sum to one) and a = 0.8^(time since that point × 60).
// So the picture at a time is the same at any frame rate and whether the time was reached by
// playing or by a jump; the magnitudes of the grid windows are kept, so a pass makes two FFTs
// at 60 frames a second (a jump makes 21).
#pragma once

#include <cstdint>

#include "sound/MusicSamples.h"

class MusicPlayer;
struct fftwf_plan_s;

namespace sound {

constexpr int kSpectrumBins = 512;

class Spectrum {
public:
    static constexpr int kFftSize = 2048;
    static constexpr int kStepFrames = MusicSamples::kRate / 60;   // the smoothing's grid
    static constexpr int kSteps = 20;                              // grid windows in S
    static constexpr float kSmoothing = 0.8f;
    static constexpr float kMinDb = -100.0f, kMaxDb = -30.0f;

    Spectrum();
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    // Row 0 then row 1, kSpectrumBins bytes each.
    const uint8_t* texels() const { return texels_; }
    void silence();
    // The picture of `music` at `showSeconds` of its sound; silence without music (none, or
    // none that could be read). A new load of the music is followed at once.
    void update(double showSeconds, const MusicPlayer& music);

private:
    void follow(const MusicPlayer& music);
    // |X_k| / N of the window of samples that ends before `endFrame`; its raw samples stay in raw_.
    void magnitudes(int64_t endFrame, float* out);

    uint8_t texels_[2 * kSpectrumBins];
    MusicSamples samples_;
    uint32_t followed_ = 0;          // the player's channel the samples were opened for
    fftwf_plan_s* plan_ = nullptr;   // made once: FFTW_ESTIMATE, real to complex, in_ to out_
    float* in_ = nullptr;            // kFftSize, FFTW's aligned memory
    float* out_ = nullptr;           // (kFftSize / 2 + 1) complex values
    float raw_[kFftSize] = {};
    float hann_[kFftSize] = {};
    float weights_[kSteps] = {};
    float grid_[kSteps][kSpectrumBins] = {};   // magnitudes of grid window m in slot m mod kSteps
    int64_t gridAt_[kSteps] = {};              // which window each slot holds
    float current_[kSpectrumBins] = {};
};

}  // namespace sound
