/*
 * Builds fixture WAV files with libsndfile and runs the SilentPlayerTest fixture: SetUp forces the
 * output silent on a static clock the test moves, each load records the clock so at() sets time
 * relative to it, and TearDown frees the player and undoes those settings.
 */
#include "SoundFixtures.h"

#include <sndfile.h>

#include <vector>


namespace sound_test {

// Ramps 0 to 29990 in steps of 10, repeating every 3000 frames (frame 3001 gives 10); 29990 fits
// int16_t, so its negative on the right does too.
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
    // Junk goes in front only after sf_close has finished the file; its bytes cycle 'a' to 'z', so
    // 28 bytes end in "ab".
    if (junkBytes) {
        std::string junk(junkBytes, '\0');
        for (size_t i = 0; i < junkBytes; ++i) junk[i] = char('a' + i % 26);
        testing_support::writeFile(path, junk + testing_support::readFile(path));
    }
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

// Loaded at 10000 ms, at(250) sets the clock to 10250.
void SilentPlayerTest::at(double ms) { clockMs = loadedAtMs + ms; }

void SilentPlayerTest::loadStream(const std::string& path, unsigned offset) {
    loadedAtMs = clockMs;
    player.loadAndPlay(MusicKind::Stream, path.c_str(), offset);
}

void SilentPlayerTest::loadModule(const std::string& path) {
    loadedAtMs = clockMs;
    player.loadAndPlay(MusicKind::Module, path.c_str(), 0);
}

}  // namespace sound_test
