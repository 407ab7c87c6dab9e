// Music time and the end of the music: order numbers for a module, seconds for a stream, and
// an end that comes exactly at the length reported at load.
#include <sndfile.h>

#include <cmath>

#include "SoundFixtures.h"

namespace sound_test {
namespace {

using MusicTimeTest = SilentPlayerTest;

TEST_F(MusicTimeTest, ModuleTimeIsTheOrderNumberAndEndsOnTheOrderCount) {
    const std::string mod = dir.file("orders.mod");
    writeOrdersModule(mod);
    player.setLooping(false);
    loadModule(mod);
    EXPECT_EQ(player.kind, MusicKind::Module);
    ASSERT_NE(player.channel, 0u);
    EXPECT_EQ(player.endPosition, uint32_t(kOrders));

    const struct {
        double ms;
        float order;
    } cases[] = {{0, 0}, {100, 0}, {kOrderMs - 15, 0}, {kOrderMs + 15, 1}, {2 * kOrderMs - 15, 1},
                 {2 * kOrderMs + 15, 2}, {3 * kOrderMs + 15, 3}, {4 * kOrderMs - 15, 3}};
    for (const auto& c : cases) {
        at(c.ms);
        EXPECT_EQ(player.musicTime(), c.order) << "at " << c.ms << " ms";
        EXPECT_FALSE(player.update()) << "at " << c.ms << " ms";
    }
    for (double ms : {4 * kOrderMs + 10, 4 * kOrderMs + 500, 60000.0}) {
        at(ms);
        EXPECT_TRUE(player.update()) << "at " << ms << " ms";
        EXPECT_EQ(uint32_t(audio::position(player.channel)), player.endPosition);
        EXPECT_EQ(player.musicTime(), float(kOrders));
    }
}

// The author's display shows a module's order and row as heard: four rows of 120 ms an order.
TEST_F(MusicTimeTest, ModulePositionIsOrderAndRowAsHeard) {
    const std::string mod = dir.file("orders.mod");
    writeOrdersModule(mod);
    player.setLooping(false);
    loadModule(mod);
    const double rowMs = kOrderMs / 4;
    const struct {
        int order, row;
    } cases[] = {{0, 0}, {0, 1}, {0, 3}, {1, 0}, {1, 2}, {2, 1}, {3, 3}};
    for (const auto& c : cases) {
        at(c.order * kOrderMs + c.row * rowMs + rowMs / 2);
        int order = -2, row = -2;
        EXPECT_TRUE(player.modulePosition(order, row)) << c.order << ":" << c.row;
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(row, c.row);
    }
    at(4 * kOrderMs + 100);   // ended: no position
    int order = 0, row = 0;
    EXPECT_FALSE(player.modulePosition(order, row));
    EXPECT_EQ(order, -1);
    EXPECT_EQ(row, -1);

    const std::string wav = dir.file("a.wav");
    writeWav(wav, 22050);
    loadStream(wav);
    at(100);
    EXPECT_FALSE(player.modulePosition(order, row));   // a stream has no order and row
    EXPECT_EQ(order, -1);
}

// A module's own clock: seconds of sound heard since the song's start, counted in samples, so
// the scene and the greetings of a module show have seconds to follow; where each order begins;
// and a seek by music time (an order) lands on that order's first row.
TEST_F(MusicTimeTest, ModuleSecondsCountTheSoundAndOrdersHaveTheirStartTimes) {
    const std::string mod = dir.file("orders.mod");
    writeOrdersModule(mod);
    player.setLooping(false);
    loadModule(mod);
    EXPECT_NEAR(player.lengthSeconds(), kOrders * kOrderMs / 1000.0, 1e-3);
    for (double ms : {0.0, 10.0, 250.0, 700.0, 1500.0}) {
        at(ms);
        EXPECT_NEAR(player.playedSeconds(), ms / 1000.0, 1.0 / 44100 + 1e-9) << "at " << ms << " ms";
    }
    for (int order = 0; order <= kOrders; ++order)
        EXPECT_NEAR(player.secondsAtMusicTime(float(order)), order * kOrderMs / 1000.0, 1e-3) << order;
    EXPECT_NEAR(player.secondsAtMusicTime(1.5f), 2 * kOrderMs / 1000.0, 1e-3);   // reached at order 2
    EXPECT_EQ(player.secondsAtMusicTime(-3.0f), 0.0);

    player.setPositionMusicTime(2.0f);
    EXPECT_EQ(player.musicTime(), 2.0f);
    EXPECT_NEAR(player.playedSeconds(), 2 * kOrderMs / 1000.0, 1e-3);
    at(1500.0 + 100.0);   // 100 ms of sound after the seek
    EXPECT_NEAR(player.playedSeconds(), 2 * kOrderMs / 1000.0 + 0.1, 1e-3);

    // A stream's seconds are its music time.
    const std::string wav = dir.file("a.wav");
    writeWav(wav, 44100);
    loadStream(wav);
    at(300);
    EXPECT_FLOAT_EQ(float(player.playedSeconds()), player.musicTime());
    EXPECT_DOUBLE_EQ(player.secondsAtMusicTime(0.25f), 0.25);
    EXPECT_NEAR(player.lengthSeconds(), 1.0, 1e-9);
}

// Bytes of 44.1 kHz 16-bit stereo whatever the file's own rate: the end is exact for each.
TEST_F(MusicTimeTest, StreamTimeIsSecondsWithFractionsAndTheEndIsExact) {
    const struct {
        int rate;
        int channels;
        uint64_t frames;
        int format;
        const char* name;
    } formats[] = {{44100, 2, 22050, 0, "a.wav"}, {22050, 1, 11025, 0, "b.wav"},
                   {48000, 2, 24000, 0, "c.wav"}, {44100, 2, 22050, SF_FORMAT_OGG | SF_FORMAT_VORBIS, "d.ogg"},
                   {32000, 1, 16000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "e.flac"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(std::string(f.name) + ", " + std::to_string(f.rate) + " Hz, " + std::to_string(f.channels) +
                     " channels");
        const std::string wav = dir.file(f.name);
        writeWav(wav, f.frames, f.rate, f.channels, 0, f.format);
        player.setLooping(false);
        loadStream(wav);
        EXPECT_EQ(player.kind, MusicKind::Stream);
        ASSERT_NE(player.channel, 0u);
        EXPECT_EQ(player.endPosition, 22050u * 4);  // 0.5 s

        at(0);
        EXPECT_EQ(player.musicTime(), 0.0f);
        for (double ms : {125.0, 250.5, 499.9}) {
            at(ms);
            const float t = player.musicTime();
            EXPECT_NEAR(t, ms / 1000.0, 1.0 / 44100) << "at " << ms << " ms";
            EXPECT_NE(t, std::floor(t));
            EXPECT_FALSE(player.update()) << "at " << ms << " ms";
        }
        for (double ms : {500.0, 501.0, 3000.0}) {
            at(ms);
            EXPECT_TRUE(player.update()) << "at " << ms << " ms";
            EXPECT_EQ(uint32_t(audio::position(player.channel)), player.endPosition);
            EXPECT_FLOAT_EQ(player.musicTime(), 0.5f);
        }
        player.free();
    }
}

}  // namespace
}  // namespace sound_test
