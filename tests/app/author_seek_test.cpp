// Seeks in author mode and the start time stay within the music: the show never shows a time
// past the music's end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "app/AuthorMode.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "support/TestMusic.h"
#include "support/TestSupport.h"
#include "support/recording/RecordingSceneEngine.h"

namespace {

struct Tune {
    const char* header;   // the music's attributes
    float end;            // its end in music time
};

TEST(AuthorSeek, SeeksAndTheStartTimeStayWithinTheMusic) {
    testing_support::ScratchDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    testing_support::writeSilentWav("tune.wav", 3.0);
    testing_support::writeOrdersModule("tune.mod");
    const Tune tunes[] = {{"mp3=\"1\" music=\"tune.wav\"", 3.0f},
                          {"it=\"1\" music=\"tune.mod\"", float(testing_support::kOrders)}};
    for (const Tune& tune : tunes) {
        SCOPED_TRACE(tune.header);
        recording::reset();
        auto engine = std::make_unique<DemoEngine>();
        testing_support::writeFile("demotest.xml", std::string("<?xml version=\"1.0\" ?>\n<demoproject>\n"
                                                               "<engineDEMO loadactions=\"1\" starttime=\"0\" ") +
                                                       tune.header + ">\n</engineDEMO>\n<engine2D/>\n</demoproject>\n");
        engine->loadProjectHeader("demotest.xml");
        engine->startTime = 64;   // as --start 64 sets it
        engine->startMusic(0);
        EXPECT_LE(engine->frameTime().musicTime, tune.end + 0.05f) << "the start time ran past the music";

        author::AuthorState state;
        author::begin(state, *engine);
        bool keys[256] = {}, pressed[256] = {};
        double ms = 1000;
        auto tap = [&](int key) {
            keys[key] = pressed[key] = true;
            author::frame(state, *engine, keys, pressed, ms += 10);
            keys[key] = pressed[key] = false;
        };
        tap(platform::VK_SPACE);   // paused: the music time is the author's, and stands
        tap(platform::VK_F1 + 4);
        for (int key : {platform::VK_UP, platform::VK_UP, platform::VK_RIGHT, platform::VK_RIGHT})
            tap(key);
        EXPECT_FLOAT_EQ(engine->frameTime().musicTime, tune.end);
        tap(platform::VK_NEXT);
        EXPECT_FLOAT_EQ(engine->frameTime().musicTime, tune.end);
        author::seekTo(*engine, 1e30f);
        EXPECT_FLOAT_EQ(engine->frameTime().musicTime, tune.end);
        tap(platform::VK_LEFT);
        EXPECT_FLOAT_EQ(engine->frameTime().musicTime, tune.end - 1);
        tap(platform::VK_SPACE);
        engine->stopMusic();
    }
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

// With tracks every seek lands on a row: a stream's nearest one (here 0.0625 s a row, 120 bpm
// and 8 rows a beat), a module's orders on their first rows (the rows as played: 4 an order).
TEST(AuthorSeek, WithTracksASeekLandsOnARow) {
    testing_support::ScratchDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    testing_support::writeSilentWav("tune.wav", 3.0);
    testing_support::writeOrdersModule("tune.mod");
    struct Case {
        const char* header;
        float to;         // a music time asked for
        double row;       // the row it lands on
    };
    const Case cases[] = {{"mp3=\"1\" music=\"tune.wav\"", 1.03f, 16}, {"mp3=\"1\" music=\"tune.wav\"", 0.47f, 8},
                          {"", 2.2f, 35}, {"it=\"1\" music=\"tune.mod\"", 2, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        recording::reset();
        auto engine = std::make_unique<DemoEngine>();
        testing_support::writeFile("demotest.xml", std::string("<demoproject>\n<engineDEMO starttime=\"0\" ") + c.header +
                                                       "/>\n<tracks><track name=\"x\"/></tracks>\n</demoproject>\n");
        engine->loadProjectHeader("demotest.xml");
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile("demotest.xml"));
        engine->loadTracks(doc);
        engine->startMusic(0);
        engine->timeHeld = true;   // the author's clock stands: the time is the seek's
        author::seekTo(*engine, c.to);
        EXPECT_EQ(engine->timeAtSeconds(engine->heldSeconds).trackRow, c.row);
        EXPECT_EQ(engine->frameTime().trackRow, c.row);
        engine->stopMusic();
    }
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

}  // namespace
