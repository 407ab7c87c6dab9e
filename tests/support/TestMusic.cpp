#include "support/TestMusic.h"

#include <gtest/gtest.h>

#include "musicgen/ModWriter.h"

#include <sndfile.h>

#include <cmath>
#include <vector>

namespace testing_support {

modfile::Song squareSong(int patterns, bool looped) {
    modfile::Song song;
    song.channels = 4;
    modfile::Sample square;
    square.name = "square";
    for (int i = 0; i < 64; ++i) square.data.push_back(int8_t(i < 32 ? 60 : -60));
    if (looped) {
        square.loopStart = 0;
        square.loopLength = 64;
    }
    song.samples.push_back(square);
    song.patterns.assign(size_t(patterns), modfile::Pattern(song.channels));
    return song;
}

void writeOrdersModule(const std::string& path) {
    modfile::Song song = squareSong(2, true);
    song.title = "orders";
    for (int p = 0; p < 2; ++p) {
        song.at(p, 0, 0) = modfile::Cell{modfile::note(2, p == 0 ? 0 : 7), 1, 0, 0};
        song.at(p, 3, 1).effect = 0xD;  // pattern break after row 3
    }
    song.orders = {0, 1, 0, 1};
    std::string error;
    ASSERT_TRUE(modfile::write(path, song, error)) << error;
}

void writeSilentWav(const std::string& path, double seconds) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<short> frames(size_t(seconds * 44100) * 2, 0);
    sf_writef_short(f, frames.data(), sf_count_t(frames.size() / 2));
    sf_close(f);
}

int16_t toneAt(uint64_t frame, double hz, int rate, double amplitude) {
    return int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * double(frame) / rate)));
}

void writeTone(const std::string& path, double hz, double seconds, int rate, double amplitude, bool vorbis) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = vorbis ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<int16_t> data;
    const uint64_t frames = uint64_t(seconds * rate);
    for (uint64_t i = 0; i < frames; ++i) {
        const int16_t v = toneAt(i, hz, rate, amplitude);
        data.push_back(v);
        data.push_back(v);
    }
    sf_writef_short(f, data.data(), sf_count_t(frames));
    sf_close(f);
}

}  // namespace testing_support
