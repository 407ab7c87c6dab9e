// The real output path: SDL's audio thread on the dummy driver, timed by the system clock.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "SoundFixtures.h"
#include "platform/Platform.h"

namespace sound_test {
namespace {

std::atomic<uint64_t> tappedFrames{0};
constexpr size_t kKeptFrames = 44100 * 2;
int16_t keptSamples[kKeptFrames * 2];  // the audio thread must not allocate
void countFrames(const int16_t* frames, int count, void*) {
    const uint64_t at = tappedFrames;
    for (int i = 0; i < count * 2 && at * 2 + size_t(i) < kKeptFrames * 2; ++i) keptSamples[at * 2 + size_t(i)] = frames[i];
    tappedFrames += uint64_t(count);
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::shutdown();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        tappedFrames = 0;
        audio::setTap(countFrames, nullptr);
    }
    void TearDown() override {
        player.free();
        audio::setTap(nullptr, nullptr);
        audio::shutdown();
    }
    testing_support::ScratchDir dir;
    MusicPlayer player;
};

TEST_F(DeviceTest, StreamOnTheDummyDriverFollowsWhatIsHeardToTheExactEnd) {
    const std::string wav = dir.file("device.wav");
    writeWav(wav, 13230);  // 0.3 s
    player.setLooping(false);
    const double startMs = platform::tickMs();
    player.loadAndPlay(MusicKind::Stream, wav.c_str(), 0);
    ASSERT_TRUE(audio::hasDevice());
    ASSERT_NE(player.channel, 0u);

    float last = 0.0f;
    bool fraction = false, ended = false;
    while (!ended && platform::tickMs() - startMs < 3000) {
        const float t = player.musicTime();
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
    player.loadAndPlay(MusicKind::Module, mod.c_str(), 0);
    ASSERT_TRUE(audio::hasDevice());
    EXPECT_EQ(player.musicTime(), 0.0f);
    while (player.musicTime() < 1.0f && platform::tickMs() - startMs < 3000) SDL_Delay(2);
    EXPECT_EQ(player.musicTime(), 1.0f);
    EXPECT_GE(platform::tickMs() - startMs, kOrderMs - 20);
    EXPECT_FALSE(player.update());
}

// Three loops of a short stream, then free and load of both kinds, as the show's loop, Home and
// F9 do: one device for all of it, and what it played runs from pass to pass without a gap.
TEST_F(DeviceTest, TheDeviceOpensOnceAcrossLoopsFreesAndLoads) {
    const uint64_t frames = 4410;  // 0.1 s
    const std::string wav = dir.file("loops.wav");
    const std::string mod = dir.file("loops.mod");
    writeWav(wav, frames);
    writeOrdersModule(mod);
    const int openedBefore = audio::deviceOpenings();
    player.setLooping(true);
    player.loadAndPlay(MusicKind::Stream, wav.c_str(), 0);
    ASSERT_TRUE(audio::hasDevice());
    const double startMs = platform::tickMs();
    int restarts = 0;
    while (restarts < 3 && platform::tickMs() - startMs < 3000) {
        EXPECT_FALSE(player.update());
        if (player.restarted) ++restarts;
        player.restarted = false;
        SDL_Delay(2);
    }
    EXPECT_EQ(restarts, 3);
    const uint64_t heard = std::min<uint64_t>(tappedFrames, kKeptFrames);
    player.free();
    player.loadAndPlay(MusicKind::Module, mod.c_str(), 0);
    player.free();
    player.loadAndPlay(MusicKind::Stream, wav.c_str(), 0);
    EXPECT_TRUE(audio::hasDevice());
    EXPECT_EQ(audio::deviceOpenings() - openedBefore, 1);

    // The output ran silent until play: the stream starts at its first frame that is not (0, 0).
    uint64_t first = 0;
    while (first < heard && keptSamples[first * 2] == 0) ++first;
    ASSERT_GE(first, 1u);
    ASSERT_GE(heard, first - 1 + frames * 3);
    for (uint64_t i = 0; i < frames * 3; ++i) {
        ASSERT_EQ(keptSamples[(first - 1 + i) * 2], wavLeft(i % frames)) << "frame " << i;
        ASSERT_EQ(keptSamples[(first - 1 + i) * 2 + 1], wavRight(i % frames)) << "frame " << i;
    }
}

}  // namespace
}  // namespace sound_test
