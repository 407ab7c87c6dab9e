// Looping, seeking and the byte offset of a stream.
#include <algorithm>
#include <vector>

#include "SoundFixtures.h"
#include "sound/AudioSource.h"

namespace sound_test {
namespace {

using LoopSeekTest = SilentPlayerTest;

TEST_F(LoopSeekTest, LoopingRestartsFromTheStartAndSetsRestarted) {
    const std::string wav = dir.file("loop.wav");
    const std::string mod = dir.file("loop.mod");
    writeWav(wav, 22050);
    writeOrdersModule(mod);
    const struct {
        bool module;
        double endMs;
    } kinds[] = {{false, 500}, {true, kOrders * kOrderMs}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.module ? "module" : "stream");
        player.setLooping(true);
        if (k.module) loadModule(mod);
        else loadStream(wav);
        EXPECT_FALSE(player.restarted);
        at(k.endMs - 20);
        EXPECT_FALSE(player.update());
        EXPECT_FALSE(player.restarted);

        at(k.endMs + 30);  // the start follows the end with no gap
        EXPECT_FALSE(player.update());
        EXPECT_TRUE(player.restarted);
        EXPECT_NEAR(player.musicTime(), k.module ? 0.0 : 0.03, 1.0 / 44100);
        EXPECT_EQ(audio::playingChannels(), 1);

        at(k.endMs + 130);  // playing on from the start; the flag waits for the engine
        EXPECT_FALSE(player.update());
        EXPECT_TRUE(player.restarted);
        EXPECT_NEAR(player.musicTime(), k.module ? 0.0 : 0.13, 1.0 / 44100);
        player.restarted = false;
        at(k.endMs + 300);
        EXPECT_FALSE(player.update());
        EXPECT_FALSE(player.restarted);
        player.free();
    }
}

TEST_F(LoopSeekTest, RestartAtPlaysTheSameMusicAgainFromTheGivenTime) {
    const std::string wav = dir.file("again.wav");
    writeWav(wav, 22050);
    player.setLooping(false);
    loadStream(wav);
    const uint32_t channel = player.channel;
    at(600);
    EXPECT_TRUE(player.update());
    player.restartAt(0.2f);
    EXPECT_EQ(player.channel, channel);  // the file stays open
    EXPECT_FALSE(player.update());
    EXPECT_FLOAT_EQ(player.musicTime(), 0.2f);
    at(700);
    EXPECT_NEAR(player.musicTime(), 0.3, 1.0 / 44100);
    EXPECT_EQ(audio::playingChannels(), 1);
}

TEST_F(LoopSeekTest, SeekingMovesTheMusicTime) {
    const std::string wav = dir.file("seek.wav");
    writeWav(wav, 22050);
    player.setLooping(false);
    loadStream(wav);
    at(50);
    player.setPositionSeconds(0.3f);
    EXPECT_FLOAT_EQ(player.musicTime(), 0.3f);
    at(150);
    EXPECT_NEAR(player.musicTime(), 0.4, 1.0 / 44100);

    player.setPositionSeconds(0.75f);  // past the end: at the end
    EXPECT_TRUE(player.update());
    EXPECT_FLOAT_EQ(player.musicTime(), 0.5f);

    player.setPositionSeconds(0.0f);  // back to the start, and playing again
    EXPECT_FALSE(player.update());
    EXPECT_EQ(player.musicTime(), 0.0f);
    at(250);
    EXPECT_NEAR(player.musicTime(), 0.1, 1.0 / 44100);

    const std::string mod = dir.file("seek.mod");
    writeOrdersModule(mod);
    loadModule(mod);
    player.setPositionSeconds(1.0f);  // seconds, inside the third order
    EXPECT_EQ(player.musicTime(), 2.0f);
    at(500);
    EXPECT_EQ(player.musicTime(), 3.0f);
}

struct Captured {
    std::vector<int16_t> samples;
};

void capture(const int16_t* frames, int count, void* user) {
    auto* c = static_cast<Captured*>(user);
    c->samples.insert(c->samples.end(), frames, frames + count * 2);
}

int longestSilence(const std::vector<int16_t>& samples, size_t frames) {
    int longest = 0, run = 0;
    for (size_t i = 0; i < frames; ++i) {
        run = samples[i * 2] == 0 && samples[i * 2 + 1] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Three passes of each kind as the mixer renders them: the end runs into the start in the same
// block, the stream frame for frame, and `restarted` comes once per pass.
TEST_F(LoopSeekTest, LoopingJoinsTheEndToTheStartWithoutAGap) {
    const uint64_t frames = 4410;  // 0.1 s
    const std::string wav = dir.file("seam.wav");
    const std::string mod = dir.file("seam.mod");
    writeWav(wav, frames);
    writeOrdersModule(mod);
    const struct {
        bool module;
        double passMs;
    } kinds[] = {{false, 100}, {true, kOrders * kOrderMs}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.module ? "module" : "stream");
        Captured heard;
        audio::setTap(capture, &heard);
        player.setLooping(true);
        if (k.module) loadModule(mod);
        else loadStream(wav);
        int restarts = 0;
        for (double ms = 10; ms < 3.5 * k.passMs; ms += 10) {
            at(ms);
            EXPECT_FALSE(player.update());
            if (player.restarted) ++restarts;
            player.restarted = false;
        }
        audio::setTap(nullptr, nullptr);
        EXPECT_EQ(restarts, 3);
        const size_t passFrames = size_t(k.passMs * 44.1);
        ASSERT_GE(heard.samples.size(), passFrames * 3 * 2);
        EXPECT_LE(longestSilence(heard.samples, passFrames * 3), 2);
        if (!k.module) {
            for (uint64_t i = 0; i < frames * 3; ++i) {
                ASSERT_EQ(heard.samples[i * 2], wavLeft(i % frames)) << "frame " << i;
                ASSERT_EQ(heard.samples[i * 2 + 1], wavRight(i % frames)) << "frame " << i;
            }
        }
        player.free();
    }
}

TEST_F(LoopSeekTest, StreamAtAByteOffsetPlaysTheDataFoundThere) {
    const size_t junk = 777;
    const std::string path = dir.file("behind_junk.bin");
    writeWav(path, 22050, 44100, 2, junk);
    Captured heard;
    audio::setTap(capture, &heard);
    player.setLooping(false);
    loadStream(path, junk);
    ASSERT_NE(player.channel, 0u);
    EXPECT_EQ(player.endPosition, 22050u * 4);

    at(10);
    player.musicTime();  // the silent output renders when asked
    ASSERT_GE(heard.samples.size(), size_t(400));
    for (uint64_t i = 0; i < 200; ++i) {
        ASSERT_EQ(heard.samples[i * 2], wavLeft(i)) << "frame " << i;
        ASSERT_EQ(heard.samples[i * 2 + 1], wavRight(i)) << "frame " << i;
    }

    at(300);
    player.setPositionSeconds(0.0f);  // the start of the data at the offset, not of the file
    heard.samples.clear();
    at(305);
    player.musicTime();
    ASSERT_GE(heard.samples.size(), size_t(200));
    for (uint64_t i = 0; i < 100; ++i) ASSERT_EQ(heard.samples[i * 2], wavLeft(i)) << "frame " << i;

    at(799);
    EXPECT_FALSE(player.update());
    at(800);  // 0.5 s after the seek
    EXPECT_TRUE(player.update());
    audio::setTap(nullptr, nullptr);
}

// A seek lands on the same samples wherever the decoder stood (libsndfile 1.2 lands a Vorbis
// seek a few thousand to some 90000 frames forward of where it stands on other, wrong, samples).
TEST(StreamSeekTest, AVorbisSeekLandsTheSameFromAnywhere) {
    testing_support::ScratchDir dir;
    const std::string ogg = dir.file("tone.ogg");
    testing_support::writeTone(ogg, 700, 3.0, 44100, 0.4, true);
    std::string error;
    audio::StreamSource moved;
    ASSERT_TRUE(moved.open(ogg.c_str(), 0, error)) << error;
    std::vector<int16_t> fresh(2048 * 2), part(2048 * 2);
    for (const uint64_t target : {4000, 47000, 70000, 110000}) {
        audio::StreamSource once;
        ASSERT_TRUE(once.open(ogg.c_str(), 0, error)) << error;
        once.seekFrame(target);
        ASSERT_EQ(once.render(fresh.data(), 2048), 2048);
        for (const uint64_t from : {0, 1000, 20000, 60000, 125000}) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(target));
            moved.seekFrame(from);
            moved.render(part.data(), 1024);
            moved.seekFrame(target);
            ASSERT_EQ(moved.render(part.data(), 2048), 2048);
            EXPECT_EQ(part, fresh);
        }
    }
}

}  // namespace
}  // namespace sound_test
