#include "SoundFixtures.h"

#include <sndfile.h>

#include <vector>

#include "musicgen/ModWriter.h"

namespace sound_test {

int16_t wavLeft(uint64_t frame) { return int16_t((frame % 3000) * 10); }

void writeWav(const std::string& path, uint64_t frames, int rate, int channels, size_t junkBytes, int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format ? format : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<int16_t> data;
    for (uint64_t i = 0; i < frames; ++i) {
        data.push_back(wavLeft(i));
        if (channels == 2) data.push_back(wavRight(i));
    }
    sf_writef_short(f, data.data(), sf_count_t(frames));
    sf_close(f);
    if (junkBytes) {
        std::string junk(junkBytes, '\0');
        for (size_t i = 0; i < junkBytes; ++i) junk[i] = char('a' + i % 26);
        testing_support::writeFile(path, junk + testing_support::readFile(path));
    }
}

void writeOrdersModule(const std::string& path) {
    modfile::Song song;
    song.title = "orders";
    song.channels = 4;
    modfile::Sample square;
    square.name = "square";
    for (int i = 0; i < 64; ++i) square.data.push_back(int8_t(i < 32 ? 60 : -60));
    square.loopStart = 0;
    square.loopLength = 64;
    song.samples.push_back(square);
    song.patterns.assign(2, modfile::Pattern(song.channels));
    for (int p = 0; p < 2; ++p) {
        song.at(p, 0, 0) = modfile::Cell{modfile::note(2, p == 0 ? 0 : 7), 1, 0, 0};
        song.at(p, 3, 1).effect = 0xD;  // pattern break after row 3
    }
    song.orders = {0, 1, 0, 1};
    std::string error;
    ASSERT_TRUE(modfile::write(path, song, error)) << error;
}

double SilentPlayerTest::clockMs = 0;
double SilentPlayerTest::now() { return clockMs; }

void SilentPlayerTest::SetUp() {
    audio::shutdown();  // the output stays open between loads: each test starts its own
    clockMs = 10000;
    audio::setClock(&SilentPlayerTest::now);
    audio::forceSilent(true);
}

void SilentPlayerTest::TearDown() {
    audio::setTap(nullptr, nullptr);
    player.free();
    audio::shutdown();
    audio::forceSilent(false);
    audio::setClock(nullptr);
}

void SilentPlayerTest::at(double ms) { clockMs = loadedAtMs + ms; }

void SilentPlayerTest::loadStream(const std::string& path, unsigned offset) {
    loadedAtMs = clockMs;
    player.loadStreamAndPlay(path.c_str(), offset);
}

void SilentPlayerTest::loadModule(const std::string& path) {
    loadedAtMs = clockMs;
    player.loadModuleAndPlay(path.c_str(), 0);
}

}  // namespace sound_test
