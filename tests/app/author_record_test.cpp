// The author mode's recording key (F12) arms the recorder and, pressed again, saves what the live
// values made; the built-in addresses' pause and speed go through the author's clock.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/AuthorMode.h"
#include "control/ControlDispatch.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "support/TestMusic.h"
#include "support/TestSupport.h"
#include "support/recording/RecordingSceneEngine.h"

namespace {

TEST(AuthorRecord, F12RecordsLiveValuesAndSavesThemBesideTheScript) {
    testing_support::ScratchDir dir;
    // The test runs in a scratch folder so that the script and recorded.rocket are written there;
    // the last line returns to the build folder for later tests.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    testing_support::writeSilentWav("tune.wav", 3.0);
    // The script maps the OSC path /fader to the track "fader", which becomes controls.osc[0]; the
    // queued input below writes to its target.
    testing_support::writeFile("demotest.xml",
                               "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO loadactions=\"1\" starttime=\"1\" "
                               "mp3=\"1\" music=\"tune.wav\">\n</engineDEMO>\n<engine2D/>\n"
                               "<controls><osc path=\"/fader\" track=\"fader\"/></controls>\n</demoproject>\n");
    recording::reset();
    auto engine = std::make_unique<DemoEngine>();
    TiXmlDocument doc("demotest.xml");
    ASSERT_TRUE(doc.LoadFile());
    engine->loadProjectHeader(doc);
    engine->loadControls(doc);
    engine->startMusic(0);

    author::AuthorState state;
    author::begin(state, *engine);
    bool keys[256] = {}, pressed[256] = {};
    // Each tap holds a key down for exactly one author frame, so every call counts as one fresh
    // press.
    auto tap = [&](int key) {
        keys[key] = pressed[key] = true;
        author::frame(state, *engine, keys, pressed, 1000);
        keys[key] = pressed[key] = false;
    };
    author::setPaused(state, *engine, true);   // /lumo/pause 1: the time stands
    EXPECT_TRUE(author::paused(state));
    author::setSpeed(state, *engine, 0.6f);     // /lumo/speed 0.6: the nearest step
    EXPECT_EQ(author::speed(state), 0.5f);

    // The first F12 arms the recorder, so the live values that control::apply receives are also
    // handed to it.
    tap(platform::VK_F12);
    ASSERT_TRUE(state.recorder.armed());
    control::InputQueue queue;
    // A single track input of 0.75 should become one key on "fader", at the row where the show
    // stands now.
    queue.push({control::InputKind::Track, &engine->controls.osc[0].to, 0.75});
    control::DispatchCounts counts;
    control::apply(queue, *engine, nullptr, &state.recorder, counts);
    // The row is read after the input is applied, and the saved file must name this same row.
    const uint32_t row = uint32_t(engine->frameTime().trackRow);
    ASSERT_EQ(engine->tracks.find("fader")->keys().size(), 1u);
    EXPECT_EQ(engine->tracks.find("fader")->keys()[0].row, row);
    // The second F12 disarms the recorder and writes recorded.rocket into the working folder.
    tap(platform::VK_F12);
    EXPECT_FALSE(state.recorder.armed());
    const std::string saved = testing_support::readFile("recorded.rocket");
    EXPECT_NE(saved.find("<track name=\"fader\">"), std::string::npos) << saved;
    EXPECT_NE(saved.find("row=\"" + std::to_string(row) + "\" value=\"0.75\""), std::string::npos) << saved;
    engine.reset();
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

}  // namespace
