/*
 * Synthesises the tune's eight instruments as signed 8-bit MOD samples and stores them in the song
 * in a fixed order. Each generator builds its waveform in doubles, then toBytes scales it by its
 * own peak to fill -127..127. Drums are one-shot sounds computed at kDrumRate. Tuned instruments
 * use a whole number of samples per cycle, and the looped ones set their loop on whole-cycle
 * boundaries so the repeat doesn't jump. Every noisy drum starts its own Noise from the same seed,
 * so every run gives identical bytes.
 */
#include "Instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace musicgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Drum lengths and their frequencies in Hz are computed against this rate, so they sound as
// intended when triggered on C-3, as the Writer does.
constexpr double kDrumRate = 16574.0;  // what a sample plays at on C-3

// A repeatable noise source, so the tune comes out the same every time.
class Noise {
public:
    double next() {
        // A linear congruential step that wraps mod 2^32. state_ >> 8 keeps the top 24 bits (0 to
        // 2^24-1); dividing by 2^23 and subtracting 1 maps them to -1 up to just under 1.
        state_ = state_ * 1664525u + 1013904223u;
        return double(state_ >> 8) / double(1u << 23) - 1.0;
    }

private:
    uint32_t state_ = 0x1234567u;
};

// ±1 maps to ±127, so -128 never occurs.
int8_t toByte(double v) { return int8_t(std::lround(std::clamp(v, -1.0, 1.0) * 127.0)); }

std::vector<int8_t> toBytes(const std::vector<double>& wave) {
    // Starting above zero means an empty or silent wave divides by a non-zero number and stays
    // silent.
    double peak = 1e-9;
    for (double v : wave) peak = std::max(peak, std::fabs(v));
    std::vector<int8_t> out;
    out.reserve(wave.size());
    for (double v : wave) out.push_back(toByte(v / peak));
    return out;
}

// One cycle of a band-limited wave: harmonic n has amplitude amp(n).
template <typename Amp>
double cycleWave(double phase, int harmonics, Amp amp) {
    double v = 0;
    // phase is counted in cycles, so summing sines of whole multiples keeps the result periodic
    // with period 1.
    for (int n = 1; n <= harmonics; ++n) v += amp(n) * std::sin(2 * kPi * n * phase);
    return v;
}

modfile::Sample kick() {
    std::vector<double> w;
    double phase = 0;
    // 0.30 s gives 4972 samples. The pitch falls from 168 Hz toward 48 Hz, and adding freq each
    // sample rather than using freq*t keeps the sweep continuous.
    for (int i = 0; i < int(0.30 * kDrumRate); ++i) {
        const double t = i / kDrumRate;
        const double freq = 48.0 + 120.0 * std::exp(-t * 28.0);
        phase += freq / kDrumRate;
        const double click = i < 40 ? (1.0 - i / 40.0) * 0.4 : 0.0;
        w.push_back(std::sin(2 * kPi * phase) * std::exp(-t * 9.0) + click);
    }
    return {"kick", toBytes(w), 64, 0, 0, 0};
}

modfile::Sample snare() {
    Noise noise;
    std::vector<double> w;
    for (int i = 0; i < int(0.22 * kDrumRate); ++i) {
        const double t = i / kDrumRate;
        const double tone = std::sin(2 * kPi * 185.0 * t) * std::exp(-t * 30.0) * 0.6;
        w.push_back(noise.next() * std::exp(-t * 17.0) * 0.8 + tone);
    }
    return {"snare", toBytes(w), 64, 0, 0, 0};
}

modfile::Sample hat(const char* name, double seconds, double decay) {
    Noise noise;
    std::vector<double> w;
    double previous = 0;
    for (int i = 0; i < int(seconds * kDrumRate); ++i) {
        const double n = noise.next();
        // Differencing successive noise values favours high frequencies, giving the hats their
        // brightness.
        w.push_back((n - previous) * std::exp(-i / kDrumRate * decay));  // first difference: bright
        previous = n;
    }
    return {name, toBytes(w), 64, 0, 0, 0};
}

// A tuned note whose loudness falls from 1 to `sustain` over `decayCycles`, then holds on a
// looped last cycle.
template <typename Amp>
modfile::Sample plucked(const char* name, int cycle, int cycles, int harmonics, double sustain, Amp amp) {
    std::vector<double> w;
    for (int i = 0; i < cycle * cycles; ++i) {
        const double c = double(i) / cycle;
        const double attack = std::min(1.0, c / 0.5);
        // At c = cycles-1, fall reaches sustain + (1-sustain)e^-5, the level the last cycle then
        // holds, so the loop starts with no step. For the bass this is 0.45 + 0.55*0.0067 ≈ 0.454.
        const double fall = sustain + (1.0 - sustain) * std::exp(-c * 5.0 / (cycles - 1));
        const double level = i >= cycle * (cycles - 1) ? sustain + (1.0 - sustain) * std::exp(-5.0) : fall;
        w.push_back(cycleWave(c, harmonics, amp) * attack * level);
    }
    // The loop is the last cycle. For the bass it starts at 128*23 = 2944 and runs 128 bytes, both
    // even, as encode() requires.
    modfile::Sample s{name, toBytes(w), 64, 0, size_t(cycle * (cycles - 1)), size_t(cycle)};
    return s;
}

// Two soft saws a few cents apart, looped over the span in which both complete whole cycles,
// after a slow swell.
modfile::Sample pad() {
    const int cycle = 64, loopCycles = 96, swell = 2048;
    const int loop = cycle * loopCycles;
    auto saw = [](int n) { return 1.0 / (n * n * 0.7 + n * 0.3); };
    std::vector<double> w;
    for (int i = 0; i < swell + loop; ++i) {
        const double a = cycleWave(double(i) / cycle, 6, saw);
        // b runs 97 cycles over the 6144-sample loop while a runs 96, so b is slightly sharp at
        // about 63.3 samples a cycle. Both advance by whole cycles across the loop, so its end
        // meets its start at row 2048.
        const double b = cycleWave(double(i) * (loopCycles + 1) / loop, 6, saw);
        // A quarter sine rising from 0 to 1 over the swell.
        const double level = i < swell ? std::sin(0.5 * kPi * i / swell) : 1.0;
        w.push_back((a + b) * level);
    }
    return {"pad", toBytes(w), 64, 0, size_t(swell), size_t(loop)};
}

modfile::Sample bell() {
    const int cycle = 32;
    std::vector<double> w;
    for (int i = 0; i < cycle * 110; ++i) {
        const double c = double(i) / cycle;
        const double body = std::sin(2 * kPi * c) + 0.35 * std::sin(4 * kPi * c) * std::exp(-c * 0.06) +
                            0.25 * std::sin(6 * kPi * c) * std::exp(-c * 0.12) +
                            0.12 * std::sin(10 * kPi * c) * std::exp(-c * 0.25);
        // Overtones at 2, 3 and 5 times the fundamental, each decaying faster than the one below.
        // The whole sound fades by e^(-0.045 per cycle), ramps in over the first half cycle and
        // has no loop, so it dies away.
        w.push_back(body * std::exp(-c * 0.045) * std::min(1.0, c * 2));
    }
    return {"bell", toBytes(w), 64, 0, 0, 0};
}

}  // namespace

void addInstruments(modfile::Song& song) {
    song.samples.clear();
    // Sample n is pushed nth: kick becomes sample 1 (kKick) and bell sample 8 (kBell).
    song.samples.push_back(kick());
    song.samples.push_back(snare());
    song.samples.push_back(hat("closed hat", 0.07, 55.0));
    song.samples.push_back(hat("open hat", 0.30, 10.0));
    song.samples.push_back(plucked("bass", 128, 24, 12, 0.45, [](int n) { return 1.0 / std::pow(n, 1.4); }));
    song.samples.push_back(plucked("lead", 32, 48, 7, 0.55, [](int n) {
        return n % 2 ? 1.0 / n : 0.25 / n;  // hollow, mostly odd harmonics
    }));
    song.samples.push_back(pad());
    song.samples.push_back(bell());
}

}  // namespace musicgen
