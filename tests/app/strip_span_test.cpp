// The author's timeline strip draws a skin's bar for as long as the skin is on screen: through
// its hold and fade-out, past the event's end, exactly as the show's own replay has it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/ZYL_DemoEngine.h"
#include "overlay/TimelineStrip.h"
#include "support/TestSupport.h"
#include "support/recording/RecordingSceneEngine.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr float kLength = 12;   // the strip's length in seconds (a show without music)

int xOf(float t) { return int(std::floor(t / kLength * kW)); }
int firstRowY() { return overlay::TimelineStrip::kHeight - overlay::TimelineStrip::kRowTop - 4; }

TEST(StripSpan, ASkinsBarLastsThroughItsHoldAndFadeOut) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    testing_support::ScratchDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    recording::reset();
    auto engine = std::make_unique<DemoEngine>();
    testing_support::writeFile(
        "demotest.xml",
        "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO loadactions=\"1\" starttime=\"0\">\n"
        "<FX type=\"2d\" class=\"skin\" name=\"mark\" start=\"1\" end=\"6\" fadein=\"0.01\" fadeout=\"0.01\" "
        "maxalpha=\"1\"/>\n</engineDEMO>\n<engine2D>\n<object name=\"mark\" class=\"skin\" z=\"20\"><color r=\"1\" "
        "g=\"1\" b=\"1\"/></object>\n</engine2D>\n</demoproject>\n");
    engine->loadProjectHeader("demotest.xml");
    engine->loadObjects2D("demotest.xml");
    engine->rememberStartState();
    engine->loadEffectList("demotest.xml");
    engine->startMusic(0);
    ASSERT_EQ(engine->events.count(), 1);
    const float gone = engine->events.record(0).shownUntil;
    // 100 updates up, the first hold step, five seconds of steps, 100 updates down.
    EXPECT_NEAR(gone, 1.0f + (100 + 1 + 450 + 100) / 90.0f, 0.05f);

    // The show's own replay: the skin is on just before that time, gone just after.
    int skin = -1;
    for (int i = 0; i < SKIN_COUNT; ++i)
        if (std::strcmp(engine->skins[i].name(), "mark") == 0) skin = i;
    ASSERT_GE(skin, 0);
    engine->positionAt(gone - 0.1f);
    EXPECT_TRUE(engine->skinOn[skin] && engine->skins[skin].alpha() > 0) << "gone before " << gone;
    engine->positionAt(gone + 0.1f);
    EXPECT_FALSE(engine->skinOn[skin]) << "still on after " << gone;

    testing_support::clearTo(0.25f, 0.25f, 0.25f);
    overlay::TimelineStrip().draw(engine->events, kLength, 0, kW, kH);
    const overlay::Rgb colour = overlay::eventColour(0, FX_SKIN);
    auto barAt = [&](float t) {
        const auto p = testing_support::readPixel(xOf(t), firstRowY());
        return p[0] == colour.r && p[1] == colour.g && p[2] == colour.b;
    };
    EXPECT_TRUE(barAt(1.1f));
    EXPECT_TRUE(barAt(7.5f)) << "the bar ends before the skin leaves the screen";
    EXPECT_TRUE(barAt(gone - 0.1f));
    EXPECT_FALSE(barAt(gone + 0.1f));
    engine->stopMusic();
    engine.reset();
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

}  // namespace
