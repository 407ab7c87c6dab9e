#include <vector>

#include "EngineFixture.h"
#include "platform/Platform.h"
#include "sound/AudioBackend.h"
#include "support/TestMusic.h"

namespace {

using MusicLoopTest = EngineTest;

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
    engine->update(engine->frameTime(), 0);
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
    EXPECT_EQ(takeNextEvent(), 1);  // "a" lies before the start time: replayed, not due again
    engine->stopMusic();
    SUCCEED();
}

TEST_F(MusicLoopTest, StreamStartsAtTheStartTimeAndTheLoopRebuildsFromZero) {
    enterShowFolder();
    const std::string wav = "tune.wav";
    testing_support::writeSilentWav(dir.file(wav), 0.6);
    engine->loadProjectHeader(script("mp3=\"1\" music=\"" + wav + "\" starttime=\"0.3\" loadactions=\"1\"").c_str());
    for (float t : {0.0f, 0.1f, 0.5f}) engine->events.add(1, 0, t, t + 0.1f, "e", nullptr);
    engine->setLoop(true);
    engine->startMusic(0);
    EXPECT_EQ(takeNextEvent(), 2);  // 0.0 and 0.1 lie before 0.3: played by the positioning
    EXPECT_GE(engine->music.musicTime(), 0.0f);
    EXPECT_LE(engine->music.musicTime(), 0.35f);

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
    EXPECT_EQ(takeNextEvent(), 1);  // the event at 0 is played by the positioning at 0
    EXPECT_LT(engine->music.musicTime(), 0.25f);  // from 0, not from the start time
    engine->stopMusic();
}

// A module's music time counts orders, but its scene and greetings need seconds: the show's
// clock is the sound played, so a module show plays (and captures) the same at the same time.
class ModuleClockTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        audio::shutdown();
        clockMs = 1000;
        audio::setClock([] { return clockMs; });
        audio::forceSilent(true);
    }
    void TearDown() override {
        engine->stopMusic();
        audio::shutdown();
        audio::forceSilent(false);
        audio::setClock(nullptr);
        EngineTest::TearDown();
    }
    static double clockMs;
};
double ModuleClockTest::clockMs = 0;

TEST_F(ModuleClockTest, TheSceneFollowsTheSecondsOfSoundNotTheOrder) {
    enterShowFolder();
    const std::string mod = "orders.mod";
    testing_support::writeOrdersModule(dir.file(mod));
    // The start time is in seconds of music for both kinds: 0.7 s lies in order 1.
    engine->loadProjectHeader(script("it=\"1\" music=\"" + mod + "\" starttime=\"0.7\" loadactions=\"1\"").c_str());
    ASSERT_EQ(engine->musicKind, MusicKind::Module);
    for (float order : {0.0f, 1.0f, 2.0f}) engine->events.add(1, 0, order, order + 1, "e", nullptr);
    engine->startMusic(0);
    FrameTime now = engine->clockNow(clockMs);
    EXPECT_EQ(now.musicTime, 1.0f);
    EXPECT_EQ(takeNextEvent(), 2);   // orders 0 and 1 are behind, order 2 is still to come
    // The seek lands on the very sample, inside a row (rows are 0.12 s).
    const double landed = now.showSeconds;
    EXPECT_NEAR(landed, 0.7, 1.0 / 44100);
    EXPECT_NEAR(recording::showTime, landed, 1e-9);   // the scene at the sound's time, not at order 1
    // Order 1, its second row; the 64 rows of order 0's pattern are counted before it.
    EXPECT_EQ(now.order, 1);
    EXPECT_EQ(now.row, 64 + 1);
    EXPECT_EQ(now.rowInOrder, 1);   // what the author's display shows: 1:01

    clockMs += 500;   // half a second of sound later: order 2
    now = engine->clockNow(clockMs);
    EXPECT_EQ(now.musicTime, 2.0f);
    EXPECT_NEAR(now.showSeconds, landed + 0.5, 1e-3);
    engine->positionAt(now);   // a jump to where the music is lands on its seconds
    EXPECT_NEAR(recording::showTime, landed + 0.5, 1e-3);

    // The author holds the time (the music silenced but kept): the show time is the author's,
    // in seconds of sound, and the silenced tune neither ends nor moves.
    engine->music.pause();
    const double held = 3 * testing_support::kOrderMs / 1000.0 + 0.13;
    engine->heldSeconds = held;
    engine->timeHeld = true;
    now = engine->clockNow(clockMs);
    EXPECT_DOUBLE_EQ(now.showSeconds, held);
    EXPECT_EQ(now.musicTime, 3.0f);
    EXPECT_EQ(now.row, 3 * 64 + 1);
    EXPECT_EQ(now.rowInOrder, 1);
    const double silenced = engine->music.playedSeconds();
    clockMs += 5000;
    EXPECT_FALSE(engine->checkMusicEnd());
    EXPECT_EQ(engine->music.playedSeconds(), silenced);
    engine->timeHeld = false;
}

// Inside one order of a module the scene engine is handed the seconds of sound a frame shows,
// so the scene moves within the order; a jump to a frame's time hands it the very same time.
TEST_F(ModuleClockTest, ARunAndAJumpHandTheSceneTheSameTimeInsideAnOrder) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    enterShowFolder();
    testing_support::writeOrdersModule(dir.file("orders.mod"));
    engine->loadProjectHeader(script("it=\"1\" music=\"orders.mod\" loadactions=\"1\"").c_str());
    engine->screenWidth = 800;
    engine->screenHeight = engine->viewHeight = 600;
    engine->startMusic(0);
    double previous = -1;
    for (int frame = 1; frame <= 4; ++frame) {
        clockMs += 100;   // 0.1 s to 0.4 s: all inside order 0 (0.48 s)
        const FrameTime now = engine->clockNow(clockMs);
        ASSERT_EQ(now.musicTime, 0.0f);
        engine->render(now);
        const double ran = recording::showTime;
        EXPECT_NEAR(ran, frame * 0.1, 1e-3) << "the scene stood still within the order";
        EXPECT_GT(ran, previous);
        previous = ran;
        engine->positionAt(engine->timeAtSeconds(now.showSeconds));
        EXPECT_DOUBLE_EQ(recording::showTime, ran) << "a jump to the frame's time";
    }
}

TEST_F(MusicLoopTest, WithoutLoopTheEndIsReported) {
    enterShowFolder();
    const std::string wav = "short.wav";
    testing_support::writeSilentWav(dir.file(wav), 0.2);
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
