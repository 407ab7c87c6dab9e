// Small music files made by the sound tests themselves, and a player on a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/TestMusic.h"
#include "support/TestSupport.h"
#include "sound/AudioBackend.h"
#include "sound/ZYL_SoundSys.h"

namespace sound_test {

// The value a fixture WAV holds at a frame: a ramp on the left, its negative on the right.
int16_t wavLeft(uint64_t frame);
inline int16_t wavRight(uint64_t frame) { return int16_t(-wavLeft(frame)); }

// A 16-bit PCM WAV (or another libsndfile format), behind `junkBytes` bytes of junk when asked.
void writeWav(const std::string& path, uint64_t frames, int rate = 44100, int channels = 2,
              size_t junkBytes = 0, int format = 0);

using testing_support::kOrderMs;
using testing_support::kOrders;
using testing_support::writeOrdersModule;

// A player whose output is silent and runs on a clock the test moves by hand.
class SilentPlayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Sets the clock to `ms` after the latest load.
    void at(double ms);
    void loadStream(const std::string& path, unsigned offset = 0);
    void loadModule(const std::string& path);

    testing_support::ScratchDir dir;
    MusicPlayer player;

private:
    static double now();
    static double clockMs;
    double loadedAtMs = 0;
};

}  // namespace sound_test
