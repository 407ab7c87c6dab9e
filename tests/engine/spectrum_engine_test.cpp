// The engine makes the music's spectrum once a pass, at the frame's time, from the show's music.
#include <algorithm>
#include <memory>

#include "EngineFixture.h"
#include "sound/AudioBackend.h"
#include "support/TestMusic.h"

namespace {

class SpectrumPassTest : public EngineTest {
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
double SpectrumPassTest::clockMs = 0;

std::vector<uint8_t> picture(const sound::Spectrum& s) {
    return std::vector<uint8_t>(s.texels(), s.texels() + 2 * sound::kSpectrumBins);
}

TEST_F(SpectrumPassTest, ThePassDrawsTheSpectrumOfTheMusicAtItsTime) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    enterShowFolder();
    testing_support::writeTone(dir.file("tone.wav"), 1000, 3.0, 44100, 0.003);
    engine->loadProjectHeader(script("mp3=\"1\" music=\"tone.wav\" starttime=\"1.2\"").c_str());
    engine->screenWidth = 800;
    engine->screenHeight = engine->viewHeight = 600;
    const auto silence = picture(*std::make_unique<sound::Spectrum>());
    engine->render(engine->frameTime());   // no music yet
    EXPECT_EQ(picture(engine->spectrum), silence);

    engine->startMusic(0);
    clockMs += 250;
    const FrameTime now = engine->clockNow(clockMs);
    engine->render(now);
    const auto shown = picture(engine->spectrum);
    EXPECT_EQ(std::max_element(shown.begin(), shown.begin() + sound::kSpectrumBins) - shown.begin(), 46);
    auto alone = std::make_unique<sound::Spectrum>();   // the same music at the same time
    alone->update(now.showSeconds, engine->music);
    EXPECT_EQ(picture(*alone), shown);

    engine->stopMusic();
    engine->render(engine->clockNow(clockMs));
    EXPECT_EQ(picture(engine->spectrum), silence);
}

}  // namespace
