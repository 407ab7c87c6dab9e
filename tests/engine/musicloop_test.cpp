#include <sndfile.h>

#include <vector>

#include "EngineFixture.h"
#include "platform/Platform.h"

namespace {

using MusicLoopTest = EngineTest;

// A silent WAV of the given length, 44.1 kHz 16-bit stereo.
void writeWav(const std::string& path, double seconds) {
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

TEST_F(MusicLoopTest, UpdateTouchesOnlyItsRanges) {
    auto startRising = [](FlashObject& f) {
        f.setColour(1, 1, 1);
        f.setFadeInStep(0.1f);
        f.start();
    };
    for (int i : {3, 12}) startRising(engine->flashes[i % FLASH_COUNT]);
    for (int i : {30, 31}) startRising(engine->skins[i]);
    engine->flashOn[3] = engine->flashOn[12] = true;
    engine->skinOn[30] = engine->skinOn[31] = true;
    engine->update();
    EXPECT_FLOAT_EQ(engine->flashes[3].alpha(), 0.1f);
    EXPECT_FLOAT_EQ(engine->flashes[12].alpha(), 0.0f);
    EXPECT_FLOAT_EQ(engine->skins[30].alpha(), 0.1f);
    EXPECT_FLOAT_EQ(engine->skins[31].alpha(), 0.0f);
}

TEST_F(MusicLoopTest, WithoutMusicTheShowIsStillPositionedAtItsStartTime) {
    engine->startTime = 4.0f;
    engine->playActions = true;
    engine->events.add(1, 0, 0.0f, 1.0f, "a", nullptr);
    engine->startMusic(0);
    EXPECT_EQ(engine->events.next(), 1);  // "a" lies before the start time: replayed, not due again
    engine->stopMusic();
    SUCCEED();
}

TEST_F(MusicLoopTest, StreamStartsAtTheStartTimeAndTheLoopRebuildsFromZero) {
    const std::string wav = dir.file("tune.wav");
    writeWav(wav, 0.6);
    engine->loadProjectHeader(script("mp3=\"1\" music=\"" + wav + "\" starttime=\"0.3\" loadactions=\"1\"").c_str());
    for (float t : {0.0f, 0.1f, 0.5f}) engine->events.add(1, 0, t, t + 0.1f, "e", nullptr);
    engine->setLoop(true);
    engine->startMusic(0);
    EXPECT_EQ(engine->events.next(), 2);  // 0.0 and 0.1 lie before 0.3: played by the positioning
    EXPECT_GE(engine->music.positionSeconds(), 0.0f);
    EXPECT_LE(engine->music.positionSeconds(), 0.35f);

    engine->flashOn[3] = engine->skinOn[5] = true;
    const double deadline = platform::tickMs() + 5000;
    bool rebuilt = false;
    while (platform::tickMs() < deadline && !rebuilt) {
        EXPECT_FALSE(engine->checkMusicEnd());
        rebuilt = !engine->flashOn[3];
        platform::sleepMs(5);
    }
    ASSERT_TRUE(rebuilt) << "the music never looped";
    EXPECT_FALSE(engine->skinOn[5]);
    EXPECT_FALSE(engine->music.restarted);
    EXPECT_EQ(engine->events.next(), 1);  // the event at 0 is played by the positioning at 0
    EXPECT_LT(engine->music.positionSeconds(), 0.25f);  // from 0, not from the start time
    engine->stopMusic();
}

TEST_F(MusicLoopTest, WithoutLoopTheEndIsReported) {
    const std::string wav = dir.file("short.wav");
    writeWav(wav, 0.2);
    engine->loadProjectHeader(script("mp3=\"1\" music=\"" + wav + "\"").c_str());
    engine->setLoop(false);
    engine->startMusic(0);
    EXPECT_FALSE(engine->checkMusicEnd());
    const double deadline = platform::tickMs() + 5000;
    bool ended = false;
    while (platform::tickMs() < deadline && !ended) {
        ended = engine->checkMusicEnd();
        platform::sleepMs(5);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(engine->checkMusicEnd());
    engine->stopMusic();
}

}  // namespace
