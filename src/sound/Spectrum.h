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
//
// Nothing is made until the first update: the decoder, the FFT's plan and the kept windows are
// made then, once, and given back by release() (a show with no layer hearing the music pays for
// none of it).
#pragma once

#include <cstdint>
#include <memory>

#include "sound/MusicSamples.h"

class MusicPlayer;
struct fftwf_plan_s;

namespace sound {

constexpr int kSpectrumBins = 512;

class Spectrum {
public:
    static constexpr int kFftSize = 2048;
    // The rate of the samples analysed: the output's, which both decoders render at (a file of
    // another rate is resampled to it), so bin k is k × kSampleRate / kFftSize Hz.
    static constexpr int kSampleRate = MusicSamples::kRate;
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
    // none that could be read). A new load of the music is followed at once. The first call
    // makes the analysis (the decoder opens then).
    void update(double showSeconds, const MusicPlayer& music);
    // The analysis given back (the decoder closed), the picture silent; the next update makes it again.
    void release();
    bool analysing() const { return analysis_ != nullptr; }

private:
    struct Analysis;
    std::unique_ptr<Analysis> analysis_;
    uint8_t texels_[2 * kSpectrumBins];
};

}  // namespace sound
