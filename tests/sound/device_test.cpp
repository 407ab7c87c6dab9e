// The real output path: SDL's audio thread on the dummy driver, timed by the system clock.
#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "SoundFixtures.h"
#include "platform/Platform.h"

namespace sound_test {
namespace {

std::atomic<uint64_t> tappedFrames{0};
void countFrames(const int16_t*, int count, void*) { tappedFrames += uint64_t(count); }

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        tappedFrames = 0;
        audio::setTap(countFrames, nullptr);
    }
    void TearDown() override {
        player.free();
        audio::setTap(nullptr, nullptr);
    }
    testing_support::ScratchDir dir;
    MusicPlayer player;
};

TEST_F(DeviceTest, StreamOnTheDummyDriverFollowsWhatIsHeardToTheExactEnd) {
    const std::string wav = dir.file("device.wav");
    writeWav(wav, 13230);  // 0.3 s
    player.setLooping(false);
    const double startMs = platform::tickMs();
    player.loadStreamAndPlay(wav.c_str(), 0);
    ASSERT_TRUE(audio::hasDevice());
    ASSERT_NE(player.channel, 0u);

    float last = 0.0f;
    bool fraction = false, ended = false;
    while (!ended && platform::tickMs() - startMs < 3000) {
        const float t = player.positionSeconds();
        EXPECT_GE(t, last);
        EXPECT_LE(t, (platform::tickMs() - startMs) / 1000.0 + 0.001);  // never ahead of the clock
        fraction = fraction || (t > 0 && t != std::floor(t));
        last = t;
        ended = player.update();
        SDL_Delay(2);
    }
    ASSERT_TRUE(ended) << "the stream never ended";
    EXPECT_TRUE(fraction);
    EXPECT_GE(platform::tickMs() - startMs, 280.0);
    EXPECT_EQ(uint32_t(audio::position(player.channel)), player.endPosition);
    EXPECT_TRUE(player.update());
    EXPECT_GE(tappedFrames.load(), uint64_t(13230));
}

TEST_F(DeviceTest, ModuleOnTheDummyDriverCountsOrders) {
    const std::string mod = dir.file("device.mod");
    writeOrdersModule(mod);
    player.setLooping(false);
    const double startMs = platform::tickMs();
    player.loadModuleAndPlay(mod.c_str(), 0);
    ASSERT_TRUE(audio::hasDevice());
    EXPECT_EQ(player.positionSeconds(), 0.0f);
    while (player.positionSeconds() < 1.0f && platform::tickMs() - startMs < 3000) SDL_Delay(2);
    EXPECT_EQ(player.positionSeconds(), 1.0f);
    EXPECT_GE(platform::tickMs() - startMs, kOrderMs - 20);
    EXPECT_FALSE(player.update());
}

}  // namespace
}  // namespace sound_test
