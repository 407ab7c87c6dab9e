// The fader's state machine: rise, hold on the shared clock, fall; start, clear and the fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "twod/FaderTiming.h"
#include "twod/ZYL_2D_Flash.h"

namespace {

class FlashFaderTest : public ::testing::Test {
protected:
    // lastHoldStepMs is a static shared by every FlashObject, so it must be reset before each
    // test. Setting it far in the past makes the first falling update of any test find a hold step
    // due at once.
    void SetUp() override { FlashObject::lastHoldStepMs = -1e12; }

    // A started flash at the top of its rise (fade-in 1.0 reaches max alpha 1.0 at once).
    void startAtTop(FlashObject& f, float counter, float intervalMs, double now) {
        f.setColour(1, 1, 1);
        f.setFadeInStep(1.0f);
        f.setHold(counter, intervalMs);
        f.start();
        // This single update raises alpha by the fade-in step of 1.0 straight to the max alpha of
        // 1.0. The fader therefore turns to falling and starts holding with the counter given to
        // setHold. The rising update itself takes no hold step.
        f.updateAt(now);
        ASSERT_TRUE(f.falling());
        ASSERT_TRUE(f.holding());
    }
};

TEST_F(FlashFaderTest, ConstructedIdle) {
    FlashObject f;
    EXPECT_FLOAT_EQ(f.maxAlpha(), 1.0f);
    EXPECT_EQ(f.blendMode(), 0);
    EXPECT_STREQ(f.name(), "");
    EXPECT_FALSE(f.enabled());
    // A fresh object counts as finished, the same idle state reset returns to, whereas clear
    // leaves finished false.
    EXPECT_TRUE(f.finished());
    EXPECT_FALSE(f.falling());
    EXPECT_FALSE(f.isLayer());
    EXPECT_FALSE(f.hasBase());
    EXPECT_FALSE(f.hasMask());
    EXPECT_FLOAT_EQ(f.alpha(), 0.0f);
    EXPECT_FALSE(f.render());  // not enabled: nothing drawn, no GL needed
}

TEST_F(FlashFaderTest, RisesInStepsOfPointFourteenAndTurnsAtOnePointTwelve) {
    FlashObject f;
    f.reset(800, 600);
    f.setColour(1, 0, 0);
    // reset sets both steps to 0.14; setColour also restores the fade-in step, so steps must be
    // set after the colour.
    EXPECT_FLOAT_EQ(f.fadeInStep(), 0.14f);
    EXPECT_FLOAT_EQ(f.fadeOutStep(), 0.14f);
    f.start();
    // Each of these updates passes the same time 0 yet raises alpha, so the rise advances per
    // update, not per millisecond. The values run from 0.14 to 0.98, all still below the max alpha
    // of 1.0.
    for (int k = 1; k <= 7; ++k) {
        f.updateAt(0);
        EXPECT_NEAR(f.alpha(), 0.14f * k, 1e-5) << k;
        EXPECT_FALSE(f.falling()) << k;
    }
    // The eighth step gives 8 × 0.14 = 1.12, the first value at or above 1.0, which turns the
    // fader to falling and starts the hold.
    f.updateAt(0);
    EXPECT_NEAR(f.alpha(), 1.12f, 1e-5);  // unclamped
    EXPECT_TRUE(f.falling());
    EXPECT_TRUE(f.holding());
    EXPECT_TRUE(f.enabled());
}

TEST_F(FlashFaderTest, HoldOfThreeWithOneSecondIntervalTakesFourSteps) {
    FlashObject f;
    startAtTop(f, 3.0f, 1000.0f, 5000);
    struct Step { double now; float counter; bool holding; };
    // Here each hold step takes 0.9 off the counter and needs the interval of 1000 ms to have
    // passed since the shared clock. That gives 3.0 → 2.1 at 5000 and 1.2 at 6000, with nothing at
    // 5500. It goes on to 0.3 at 7000, nothing at 7999, and −0.6 at 8000, where the counter below
    // zero ends the hold.
    const Step steps[] = {
        {5000, 2.1f, true},   // first falling update: the shared time is long ago
        {5500, 2.1f, true},   // too soon
        {6000, 1.2f, true},
        {7000, 0.3f, true},
        {7999, 0.3f, true},
        {8000, -0.6f, false},
    };
    for (const auto& s : steps) {
        f.updateAt(s.now);
        EXPECT_NEAR(f.holdCounter(), s.counter, 1e-5) << s.now;
        EXPECT_EQ(f.holding(), s.holding) << s.now;
        EXPECT_FLOAT_EQ(f.alpha(), 1.0f) << "alpha holds still";
    }
    // The step at 8000 moved the shared clock to that time.
    EXPECT_DOUBLE_EQ(FlashObject::lastHoldStepMs, 8000);
    // Only after the hold ends does alpha fall, by the fade-out step of 0.14 per update.
    f.updateAt(8001);
    EXPECT_NEAR(f.alpha(), 1.0f - 0.14f, 1e-6);
    // From 0.86 the fall needs about seven more updates, well inside the ten allowed; the loop
    // stops once the object disables itself.
    for (int i = 0; i < 10 && f.enabled(); ++i) f.updateAt(8002);
    EXPECT_FALSE(f.enabled());
    EXPECT_TRUE(f.finished());
    EXPECT_FALSE(f.falling());
    // At the end of the fall alpha is clamped to 0, unlike the peak of the rise.
    EXPECT_FLOAT_EQ(f.alpha(), 0.0f);
}

TEST_F(FlashFaderTest, HoldClockIsSharedSoOneStepDelaysTheOthers) {
    FlashObject a, b;
    startAtTop(a, 3.0f, 1000.0f, 100);
    startAtTop(b, 3.0f, 1000.0f, 100);
    // a's step at time 100 moves the shared clock to 100, so b, updated at the same moment, finds
    // less than its 1000 ms interval has passed and keeps 3.0.
    a.updateAt(100);
    b.updateAt(100);
    EXPECT_NEAR(a.holdCounter(), 2.1f, 1e-5);
    EXPECT_NEAR(b.holdCounter(), 3.0f, 1e-5);
}

TEST_F(FlashFaderTest, CounterBelowZeroEndsTheHoldOnTheFirstFallingUpdate) {
    FlashObject f;
    // With the clock at 0 and an interval of 1000, no step is due before time 1000.
    FlashObject::lastHoldStepMs = 0;
    startAtTop(f, -1.0f, 1000.0f, 10);  // no step is due; the counter is below 0 anyway
    f.updateAt(10);
    EXPECT_FALSE(f.holding());
    EXPECT_NEAR(f.holdCounter(), -1.0f, 1e-6);
}

TEST_F(FlashFaderTest, FadeInStepZeroEndsTheCycleAtOnce) {
    FlashObject f;
    f.setColour(1, 1, 1);
    f.setFadeInStep(0);
    f.start();
    EXPECT_TRUE(f.enabled());
    // With a rise step of 0 the first update goes straight to the end state: disabled, finished,
    // alpha 0.
    f.updateAt(0);
    EXPECT_FALSE(f.enabled());
    EXPECT_TRUE(f.finished());
    EXPECT_FLOAT_EQ(f.alpha(), 0.0f);
}

TEST_F(FlashFaderTest, StartOnAnEnabledObjectChangesNothing) {
    FlashObject f;
    f.setColour(1, 1, 1);
    f.start();
    f.updateAt(0);
    f.updateAt(0);
    f.setHold(-1, 0);
    f.start();
    // Two rises of 0.14 give 0.28, untouched by the second setHold and start.
    EXPECT_NEAR(f.alpha(), 0.28f, 1e-6);
    EXPECT_FALSE(f.finished());
    EXPECT_TRUE(f.enabled());
}

TEST_F(FlashFaderTest, ClearThenStartRestartsFromZero) {
    FlashObject f;
    f.setColour(1, 1, 1);
    f.start();
    for (int i = 0; i < 8; ++i) f.updateAt(0);
    ASSERT_TRUE(f.falling());
    // clear disables the object and zeroes alpha but leaves finished false, unlike reset; a later
    // start sets holding again before any update.
    f.clear();
    EXPECT_FALSE(f.enabled());
    EXPECT_FALSE(f.finished());
    EXPECT_FALSE(f.falling());
    EXPECT_FLOAT_EQ(f.alpha(), 0.0f);
    f.start();
    EXPECT_TRUE(f.enabled());
    EXPECT_TRUE(f.holding());
    f.updateAt(0);
    EXPECT_NEAR(f.alpha(), 0.14f, 1e-6);
}

TEST_F(FlashFaderTest, ClearedObjectRunsAnInvisibleCycleWhenUpdated) {
    FlashObject f;
    f.setColour(1, 1, 1);
    f.setFadeInStep(0.5f);
    f.setFadeOutStep(0.5f);
    f.setHold(-1, 0);
    f.clear();
    // Updating still advances a cleared object: alpha rises by 0.5 while enabled stays false.
    f.updateAt(0);
    EXPECT_FLOAT_EQ(f.alpha(), 0.5f);
    EXPECT_FALSE(f.enabled());
    for (int i = 0; i < 5; ++i) f.updateAt(0);  // holding was never set: no hold
    // Alpha goes 0.5, then 1.0, then down in steps of 0.5 to 0, well within the updates given.
    EXPECT_TRUE(f.finished());
    EXPECT_FALSE(f.enabled());
}

TEST_F(FlashFaderTest, ResetAndSetColourReturnToIdle) {
    FlashObject f;
    f.setColour(0.1f, 0.2f, 0.3f);
    f.start();
    f.updateAt(0);
    // reset stops the flash and sets the extent but keeps the colour.
    f.reset(640, 480);
    EXPECT_FALSE(f.enabled());
    EXPECT_TRUE(f.finished());
    EXPECT_FLOAT_EQ(f.width(), 640);
    EXPECT_FLOAT_EQ(f.height(), 480);
    EXPECT_FLOAT_EQ(f.colour()[2], 0.3f);
    f.setFadeInStep(0.3f);
    // setColour drops alpha to 0 and puts the fade-in step back to 0.14, discarding the 0.3 set
    // just before.
    f.setColour(0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(f.alpha(), 0.0f);
    EXPECT_FLOAT_EQ(f.fadeInStep(), 0.14f);
}

TEST_F(FlashFaderTest, BlendModeIsTakenModulo256) {
    FlashObject f;
    // Each pair is the mode set and the mode read back; −1 giving 255 shows the value wraps as an
    // 8-bit byte, where C++ % would give −1.
    const int modes[][2] = {{0, 0}, {6, 6}, {255, 255}, {256, 0}, {257, 1}, {-1, 255}};
    for (const auto& m : modes) {
        f.setBlendMode(m[0]);
        EXPECT_EQ(f.blendMode(), m[1]) << m[0];
    }
}

TEST_F(FlashFaderTest, TextFieldsAreCutToTheirSizes) {
    FlashObject f;
    const std::string longText(100, 'x');
    struct Field {
        void (FlashObject::*set)(const char*);
        const char* (FlashObject::*get)() const;
        size_t limit;
    };
    // Each entry pairs a setter and a getter through member pointers with the length its stored
    // text is cut to, so every field goes through the same checks.
    const Field fields[] = {{&FlashObject::setName, &FlashObject::name, FLASH_NAME_MAX},
                            {&FlashObject::setSceneName, &FlashObject::sceneName, SCENE_NAME_MAX},
                            {&FlashObject::setCameraName, &FlashObject::cameraName, CAMERA_NAME_MAX}};
    for (const auto& field : fields) {
        (f.*field.set)(longText.c_str());
        // A 100-character text comes back cut to exactly the limit.
        EXPECT_EQ(std::strlen((f.*field.get)()), field.limit);
        // A text of exactly the limit survives whole.
        const std::string exact(field.limit, 'y');
        (f.*field.set)(exact.c_str());
        EXPECT_EQ((f.*field.get)(), exact);
        (f.*field.set)("cam01");
        EXPECT_STREQ((f.*field.get)(), "cam01");
        (f.*field.set)(nullptr);
        EXPECT_STREQ((f.*field.get)(), "");
    }
}

// The time a fader is on screen, worked out without stepping it, is the time the fader itself
// takes at 90 paced updates a second, to within an update.
TEST_F(FlashFaderTest, VisibleSecondsAreWhatTheStepsTake) {
    struct Case {
        float in, out, maxAlpha, hold;
    };
    // The cases include slow and fast steps, a fade-in step reaching the max alpha at once, a
    // negative hold, a max alpha of 0 and a fade-in step of 0.
    const Case cases[] = {
        {0.14f, 0.14f, 1.0f, 5.0f},  {0.01f, 0.01f, 1.0f, 5.0f},  {0.02f, 0.01f, 0.8f, 2.0f},
        {0.5f, 0.03f, 0.8f, 0.4f},   {1.0f, 1.0f, 1.0f, 0.9f},    {0.003f, 0.3f, 1.0f, 12.5f},
        {0.2f, 0.2f, 0.5f, -2.0f},   {0.1f, 0.05f, 0.0f, 1.0f},   {0.0f, 0.1f, 1.0f, 3.0f},
    };
    constexpr int rate = 90;
    for (const Case& c : cases) {
        // Each case restarts the shared hold clock so that no case is delayed by the clock left by
        // the one before.
        FlashObject::lastHoldStepMs = -1e12;
        FlashObject f;
        f.setColour(1, 1, 1);
        f.setFadeInStep(c.in);
        f.setFadeOutStep(c.out);
        f.setMaxAlpha(c.maxAlpha);
        f.setHold(c.hold, holdIntervalMs(c.hold));
        f.start();
        int updates = 0;
        while (f.enabled() && updates < 100000) f.updateAt(++updates * 1000.0 / rate);
        const double visible = faderVisibleSeconds(c.in, c.out, c.maxAlpha, c.hold, rate);
        // A tolerance of 1.01 / rate is just over one update, about 11.2 ms.
        EXPECT_NEAR(visible, updates / double(rate), 1.01 / rate)
            << "in " << c.in << " out " << c.out << " max " << c.maxAlpha << " hold " << c.hold;
    }
    // A fade-out step of 0 never takes it off the screen.
    EXPECT_TRUE(std::isinf(faderVisibleSeconds(0.1f, 0.0f, 1.0f, 1.0f, rate)));
}

}  // namespace
