// The engine makes the music's spectrum once a pass, at the frame's time, from the show's music,
// and only while a shader layer that hears it is on; a show without such a layer makes none.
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

// A show whose shader layer reads `audio` (channel0 or none), started at once.
std::string shaderObject(const char* channel0) {
    return std::string("<object name=\"ears\" class=\"shader\" file=\"ears.frag\" z=\"20\" channel0=\"") + channel0 +
           "\"/>\n";
}

class SpectrumShowTest : public SpectrumPassTest {
protected:
    void loadShow(const char* channel0) {
        const std::string path = script("mp3=\"1\" music=\"tone.wav\" starttime=\"1.2\"", "", shaderObject(channel0));
        engine->loadProjectHeader(path.c_str());
        engine->loadObjects2D(path.c_str());
        ASSERT_EQ(engine->shaderLayers.count(), 1);
        turnOn();
    }
    // The layer on (a start of the music puts the show at its start: every layer off).
    void turnOn() {
        engine->shaderLayers.fader(0).start();
        engine->shaderLayers.stepFaders(0);
    }
    void SetUp() override {
        SpectrumPassTest::SetUp();
        ASSERT_TRUE(testing_support::ensureGlWindow());
        enterShowFolder();
        testing_support::writeTone(dir.file("tone.wav"), 1000, 3.0, 44100, 0.003);
        testing_support::writeFile(dir.file("ears.frag"),
                                   "void mainImage(out vec4 c, in vec2 f) { c = texture(iChannel0, f / iResolution.xy); }\n");
        engine->screenWidth = 800;
        engine->screenHeight = engine->viewHeight = 600;
    }
};

TEST_F(SpectrumShowTest, ThePassDrawsTheSpectrumOfTheMusicAtItsTime) {
    loadShow("audio");
    const auto silence = picture(*std::make_unique<sound::Spectrum>());
    engine->render(engine->frameTime());   // no music yet
    EXPECT_EQ(picture(engine->spectrum), silence);

    engine->startMusic(0);
    turnOn();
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

// Author mode at another speed (or paused) holds the show's time and mutes the music, kept
// loaded: the spectrum follows the show's time, as a capture's does, whatever is heard.
TEST_F(SpectrumShowTest, FollowsTheShowsTimeWhileTheAuthorHoldsIt) {
    loadShow("audio");
    engine->startMusic(0);
    turnOn();
    for (const double seconds : {2.0, 0.75}) {   // on, and back
        SCOPED_TRACE(seconds);
        engine->music.pause();
        engine->timeHeld = true;
        engine->heldSeconds = seconds;
        engine->render(engine->clockNow(clockMs += 100));
        auto alone = std::make_unique<sound::Spectrum>();
        alone->update(seconds, engine->music);
        EXPECT_EQ(picture(engine->spectrum), picture(*alone));
        const auto shown = picture(engine->spectrum);
        EXPECT_EQ(std::max_element(shown.begin(), shown.begin() + sound::kSpectrumBins) - shown.begin(), 46);
    }
    engine->timeHeld = false;
}

// No layer hearing the music: no analysis is made (no second decoder), the picture stays silent;
// a layer that hears it but is off keeps what was made and makes nothing new.
TEST_F(SpectrumShowTest, IsMadeOnlyWhileALayerHearsTheMusic) {
    for (const char* channel0 : {"", "noise"}) {
        SCOPED_TRACE(channel0);
        loadShow(channel0);
        engine->startMusic(0);
        turnOn();
        clockMs += 250;
        engine->render(engine->clockNow(clockMs));
        EXPECT_FALSE(engine->spectrum.analysing());
        engine->stopMusic();
    }
    loadShow("audio");
    engine->startMusic(0);
    turnOn();
    clockMs += 250;
    engine->render(engine->clockNow(clockMs));
    EXPECT_TRUE(engine->spectrum.analysing());
    const auto heard = picture(engine->spectrum);
    engine->shaderLayers.resetToStart();   // the layer off: the picture stands
    clockMs += 500;
    engine->render(engine->clockNow(clockMs));
    EXPECT_TRUE(engine->spectrum.analysing());
    EXPECT_EQ(picture(engine->spectrum), heard);
    loadShow("noise");   // a load without a layer hearing it gives the analysis back
    engine->render(engine->clockNow(clockMs));
    EXPECT_FALSE(engine->spectrum.analysing());
}

}  // namespace
