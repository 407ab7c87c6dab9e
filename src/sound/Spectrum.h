// What a shader hears: the music's spectrum and waveform at the frame's time, as a 512 × 2
// picture of bytes (row 0: 512 bins of a 2048-sample FFT, −100…−30 dB mapped to 0…255 and
// smoothed over time; row 1: the last 512 samples, 128 = silence). Silence until made.
#pragma once

#include <cstdint>

namespace sound {

constexpr int kSpectrumBins = 512;

class Spectrum {
public:
    Spectrum() { silence(); }

    // Row 0 then row 1, kSpectrumBins bytes each.
    const uint8_t* texels() const { return texels_; }
    void silence() {
        for (int i = 0; i < kSpectrumBins; ++i) {
            texels_[i] = 0;
            texels_[kSpectrumBins + i] = 128;
        }
    }

private:
    uint8_t texels_[2 * kSpectrumBins];
};

}  // namespace sound
