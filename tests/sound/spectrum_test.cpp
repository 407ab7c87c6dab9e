// The music's spectrum and waveform picture: where a tone lands, the waveform row, silence, and
// the same bytes at the same time however the time was reached.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "SoundFixtures.h"
#include "musicgen/ModWriter.h"
#include "sound/Spectrum.h"

namespace sound_test {
namespace {

using Bytes = std::vector<uint8_t>;

using testing_support::toneAt;
using testing_support::writeTone;

// A module of two patterns (7.68 s each) of a 16-step sine loop. The first holds one note: C-2
// plays the loop at 3546895 / 428 Hz a step, a tone of about 518 Hz (bin 24). The second moves:
// C-3, a note changing every 16 rows, and one with vibrato all along (a seek into a module lands
// in a slightly different state from playing up to there: the vibrato shows it).
void writeToneModule(const std::string& path) {
    modfile::Song song;
    song.channels = 4;
    modfile::Sample sine;
    sine.name = "sine";
    for (int i = 0; i < 16; ++i) sine.data.push_back(int8_t(std::lround(100 * std::sin(2 * M_PI * i / 16))));
    sine.volume = 4;
    sine.loopLength = 16;
    song.samples.push_back(sine);
    song.patterns.assign(2, modfile::Pattern(song.channels));
    song.at(0, 0, 0) = modfile::Cell{modfile::note(2, 0), 1, 0, 0};
    for (int row = 16; row < modfile::kRows; row += 16)
        song.at(1, row, 1) = modfile::Cell{modfile::note(2, row / 4), 1, 0, 0};
    song.at(1, 0, 0) = modfile::Cell{modfile::note(3, 0), 1, 0, 0};
    for (int row = 0; row < modfile::kRows; ++row) song.at(1, row, 2) = modfile::Cell{row ? 0 : modfile::note(2, 5), row ? 0 : 1, 4, 0x46};
    song.orders = {0, 1};
    std::string error;
    ASSERT_TRUE(modfile::write(path, song, error)) << error;
}

Bytes row(const sound::Spectrum& s, int r) {
    const uint8_t* t = s.texels() + r * sound::kSpectrumBins;
    return Bytes(t, t + sound::kSpectrumBins);
}

int peakBin(const sound::Spectrum& s) {
    const Bytes r = row(s, 0);
    return int(std::max_element(r.begin(), r.end()) - r.begin());
}

bool silent(const sound::Spectrum& s) {
    return row(s, 0) == Bytes(sound::kSpectrumBins, 0) && row(s, 1) == Bytes(sound::kSpectrumBins, 128);
}

using SpectrumTest = SilentPlayerTest;

TEST_F(SpectrumTest, ATonePeaksInItsBin) {
    const struct {
        const char* file;
        double hz;
        int rate;
        bool vorbis;
        int bin;   // hz * 2048 / 44100, rounded
    } tones[] = {
        {"1k.wav", 1000, 44100, false, 46},
        {"5k.wav", 5000, 44100, false, 232},
        {"1k-48.wav", 1000, 48000, false, 46},   // played at 44.1 kHz, as heard
        {"2k.ogg", 2000, 44100, true, 93},
    };
    auto spectrum = std::make_unique<sound::Spectrum>();
    for (const auto& t : tones) {
        SCOPED_TRACE(t.file);
        writeTone(dir.file(t.file), t.hz, 2.0, t.rate, 0.003, t.vorbis);
        loadStream(dir.file(t.file));
        spectrum->update(1.0, player);
        EXPECT_EQ(peakBin(*spectrum), t.bin);
        const Bytes r = row(*spectrum, 0);
        EXPECT_GT(r[size_t(t.bin)], 100);                  // about -66 dB
        EXPECT_LT(r[size_t(t.bin) / 2], r[size_t(t.bin)] / 2);   // far from the tone: near the floor
        player.free();
    }
    const std::string mod = dir.file("tone.mod");
    writeToneModule(mod);
    loadModule(mod);
    spectrum->update(3.0, player);
    EXPECT_EQ(peakBin(*spectrum), 24);
    EXPECT_GT(row(*spectrum, 0)[24], 100);
}

TEST_F(SpectrumTest, TheWaveformRowIsTheLastSamplesHeard) {
    const std::string wav = dir.file("wave.wav");
    writeTone(wav, 440, 1.0, 44100, 0.6);
    loadStream(wav);
    auto spectrum = std::make_unique<sound::Spectrum>();
    for (const double seconds : {0.5, 0.005}) {   // the second starts before the tune: silence there
        SCOPED_TRACE(seconds);
        spectrum->update(seconds, player);
        const int64_t end = std::llround(seconds * 44100);
        Bytes expected;
        for (int64_t f = end - sound::kSpectrumBins; f < end; ++f) {
            const double s = f < 0 ? 0.0 : toneAt(uint64_t(f), 440, 44100, 0.6) / 32768.0;
            expected.push_back(uint8_t(std::clamp(std::floor(128.0 * (1.0 + s)), 0.0, 255.0)));
        }
        EXPECT_EQ(row(*spectrum, 1), expected);
    }
}

TEST_F(SpectrumTest, IsSilentWithoutMusic) {
    auto spectrum = std::make_unique<sound::Spectrum>();
    EXPECT_TRUE(silent(*spectrum));
    spectrum->update(1.0, player);   // nothing loaded
    EXPECT_TRUE(silent(*spectrum));

    const std::string wav = dir.file("tone.wav");
    writeTone(wav, 1000, 2.0, 44100, 0.5);
    loadStream(wav);
    spectrum->update(1.0, player);
    EXPECT_FALSE(silent(*spectrum));
    spectrum->update(5.0, player);   // past the music's end
    EXPECT_TRUE(silent(*spectrum));
    player.free();
    spectrum->update(1.0, player);
    EXPECT_TRUE(silent(*spectrum));

    loadStream(dir.file("missing.wav"));   // the show runs on the clock, without music
    spectrum->update(1.0, player);
    EXPECT_TRUE(silent(*spectrum));
}

// The picture at a time after playing up to it at 60 and 24 frames a second, after a jump from
// earlier, and after a jump back from later: the same bytes.
TEST_F(SpectrumTest, TheSameTimeGivesTheSameBytesByRunOrJump) {
    const std::string wav = dir.file("tone.wav"), ogg = dir.file("tone.ogg"), mod = dir.file("tone.mod");
    writeTone(wav, 700, 4.0, 44100, 0.4);
    writeTone(ogg, 700, 6.0, 44100, 0.4, true);   // libsndfile seeks into its last 1.4 s a block late
    writeToneModule(mod);
    const struct {
        const std::string& file;
        bool module;
        double at;
    } cases[] = {
        {wav, false, 1.5}, {ogg, false, 1.5}, {ogg, false, 2.2345}, {ogg, false, 5.5}, {mod, true, 9.0}, {mod, true, 11.0125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " at " + std::to_string(c.at));
        if (c.module) loadModule(c.file);
        else loadStream(c.file);
        std::vector<Bytes> pictures;
        for (const double fps : {60.0, 24.0}) {
            auto run = std::make_unique<sound::Spectrum>();
            for (int i = 0; i / fps < c.at; ++i) run->update(i / fps, player);
            run->update(c.at, player);
            pictures.emplace_back(run->texels(), run->texels() + 2 * sound::kSpectrumBins);
        }
        for (const double from : {0.3, c.at + 1.7}) {
            auto jump = std::make_unique<sound::Spectrum>();
            jump->update(from, player);
            jump->update(c.at, player);
            pictures.emplace_back(jump->texels(), jump->texels() + 2 * sound::kSpectrumBins);
        }
        EXPECT_GT(*std::max_element(pictures[0].begin(), pictures[0].begin() + sound::kSpectrumBins), 100);
        for (size_t i = 1; i < pictures.size(); ++i) EXPECT_EQ(pictures[i], pictures[0]) << "way " << i;
        player.free();
    }
}

}  // namespace
}  // namespace sound_test
