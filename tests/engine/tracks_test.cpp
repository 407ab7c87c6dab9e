// Parameter tracks in the show: the <tracks> section on the one load path (the document's keys
// win), rows from the one clock (a stream's tempo, a module's rows as played) and their exact
// inverse, every track bound to its target and applied at the frame's row: a 2D alpha in
// pixels, the scene engine's parameters through zylSetParam (recorded).
#include "EngineFixture.h"

#include <cmath>

#include "engine/script/ScriptCopy.h"
#include "musicgen/ModWriter.h"
#include "support/TestMusic.h"
#include "sound/AudioBackend.h"

namespace {

class TracksTest : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        EngineTest::SetUp();
        enterShowFolder();
    }
    // Writes and loads a script by the one load path: a red flash "white", the given sections.
    void load(const std::string& sections, const std::string& header = "") {
        testing_support::writeFile(dir.file("demotest.xml"),
                                   "<demoproject>\n<engineDEMO name=\"t\" " + header +
                                       "/>\n<engine2D>\n<object name=\"white\" class=\"flash\" fadein=\"1\" "
                                       "fadeout=\"0.01\" blendfunc=\"3\"><color r=\"1\" g=\"0\" b=\"0\"/></object>\n"
                                       "<object name=\"trail\" class=\"layer\"><layer z=\"0\" xres=\"64\" yres=\"64\"/></object>\n"
                                       "</engine2D>\n" + sections + "</demoproject>\n");
        script::Copy copy;
        std::string error;
        ASSERT_TRUE(script::readCopy("demotest.xml", copy, error)) << error;
        ASSERT_TRUE(engine->loadShow(copy));
    }
    // The zylSetParam calls recorded since the last look, as "name=value".
    std::vector<std::string> params() {
        std::vector<std::string> out;
        for (const recording::Call& c : recording::calls())
            if (c.fn == "zylSetParam") {
                char value[32];
                std::snprintf(value, sizeof value, "%g", c.numbers[0]);
                out.push_back(c.text + "=" + value);
            }
        recording::calls().clear();
        return out;
    }
};

const char* const kAlphaTrack =
    "<tracks><track name=\"2d:white.alpha\"><key row=\"0\" value=\"0\" interpolation=\"1\"/>"
    "<key row=\"16\" value=\"1\" interpolation=\"0\"/><key row=\"32\" value=\"0\"/></track></tracks>\n";

// The flash is drawn at its track's alpha at each row, never started and whatever its fader does.
TEST_F(TracksTest, AnAlphaTrackDrawsItsFlashAtTheTracksAlphaAtEachRow) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    engine->screenWidth = 800;
    engine->screenHeight = engine->viewHeight = 600;
    load(kAlphaTrack);
    ASSERT_EQ(engine->trackBindings.size(), 1u);
    struct Case {
        double row;
        bool faderOn;
        int red;
    };
    const Case cases[] = {{0, false, 0}, {8, false, 128}, {12, false, 191}, {16, false, 255},
                          {24, false, 255}, {32, false, 0}, {40, true, 0}};
    for (const Case& c : cases) {
        if (c.faderOn) {   // the fader at its full alpha: the track's 0 still draws nothing
            engine->flashes[0].start();
            engine->flashes[0].updateAt(0);
            engine->flashOn[0] = true;
        }
        const FrameTime at = engine->timeAtSeconds(engine->secondsAtTrackRow(c.row));
        EXPECT_DOUBLE_EQ(at.trackRow, c.row);
        engine->render(at);
        const auto p = testing_support::readPixel(400, 300);
        EXPECT_NEAR(p[0], c.red, 2) << "row " << c.row;
        EXPECT_LT(p[1], 3);
    }
}

// Every track is bound once after loading; each pass hands the scene engine every driving
// track's value, nothing for names it does not know, and NaN once a track stops driving.
TEST_F(TracksTest, SceneTargetsGoThroughZylSetParamAndOthersToTheirObjects) {
    for (const char* thing : {"orbit", "ship", "sparks", "room"}) recording::setThingType(thing, 1);
    load("<tracks bpm=\"60\" rowsPerBeat=\"1\">\n"
         "<track name=\"cam:orbit.fov\"><key row=\"0\" value=\"60\" interpolation=\"1\"/><key row=\"4\" value=\"30\"/></track>\n"
         "<track name=\"obj:ship.ry\"><key row=\"0\" value=\"90\"/></track>\n"
         "<track name=\"emit:sparks.rate\"><key row=\"2\" value=\"500\"/></track>\n"
         "<track name=\"scene:room.speed\"/>\n"
         "<track name=\"cam:ghost.fov\"><key row=\"0\" value=\"1\"/></track>\n"
         "<track name=\"greetings.alpha\"><key row=\"0\" value=\"0.25\"/></track>\n"
         "<track name=\"2d:trail.blur\"><key row=\"0\" value=\"0.75\"/></track>\n"
         "<track name=\"2d:white.g\"><key row=\"0\" value=\"0.5\"/></track>\n"
         "<track name=\"shake\"><key row=\"0\" value=\"3\"/></track>\n"
         "<track name=\"cm:orbit.fov\"><key row=\"0\" value=\"3\"/></track>\n"
         "</tracks>\n");
    // Bound by asking the scene engine with NaN (nothing set): the ghost reaches nothing.
    EXPECT_EQ(params(), (std::vector<std::string>{"cam:orbit.fov=nan", "obj:ship.ry=nan", "emit:sparks.rate=nan",
                                                  "scene:room.speed=nan", "cam:ghost.fov=nan"}));
    EXPECT_EQ(engine->trackBindings.size(), 7u);   // not the ghost, the free track or the unknown kind
    engine->render(engine->timeAtSeconds(2.0));   // row 2
    EXPECT_EQ(params(), (std::vector<std::string>{"cam:orbit.fov=45", "obj:ship.ry=90", "emit:sparks.rate=500"}));
    EXPECT_FLOAT_EQ(engine->scroller.alpha(), 0.25f);
    EXPECT_NEAR(engine->layers[0].renderTarget().fadeAlpha(), 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(engine->flashes[0].colour()[1], 0.5f);

    // The editor deletes a track's keys: its target goes back to the script's, once.
    engine->tracks.find("cam:orbit.fov")->clearKeys();
    engine->tracks.find("greetings.alpha")->clearKeys();
    engine->render(engine->timeAtSeconds(3.0));
    engine->render(engine->timeAtSeconds(3.5));
    EXPECT_EQ(params(), (std::vector<std::string>{"cam:orbit.fov=nan", "obj:ship.ry=90", "emit:sparks.rate=500",
                                                  "obj:ship.ry=90", "emit:sparks.rate=500"}));
    EXPECT_FLOAT_EQ(engine->scroller.alpha(), 1.0f);
    // A live value drives a track without keys.
    engine->tracks.find("scene:room.speed")->setLive(2);
    engine->render(engine->timeAtSeconds(3.0));
    EXPECT_EQ(params().back(), "scene:room.speed=2");
}

// The section's keys, its tempo and its document, whose keys win; F9 reads them again.
TEST_F(TracksTest, TheDocumentsKeysWinAndEveryLoadReadsThemAgain) {
    auto document = [&](float value) {
        testing_support::writeFile(dir.file("keys.rocket"),
                                   "<sync rows=\"64\"><tracks><track name=\"2d:white.alpha\"><key row=\"4\" value=\"" +
                                       std::to_string(value) + "\" interpolation=\"0\"/></track>"
                                       "<track name=\"only.here\"/></tracks></sync>");
    };
    document(0.5f);
    const std::string section =
        "<tracks file=\"keys.rocket\" bpm=\"125\" rowsPerBeat=\"4\">" + std::string(kAlphaTrack).substr(8);
    load(section);
    EXPECT_EQ(engine->tracksBpm, 125);
    EXPECT_EQ(engine->tracksRowsPerBeat, 4);
    EXPECT_EQ(engine->tracksFile, "keys.rocket");
    ASSERT_EQ(engine->tracks.size(), 2u);
    ASSERT_EQ(engine->tracks.at(0).keys().size(), 1u);
    EXPECT_EQ(engine->tracks.at(0).keys()[0].row, 4u);
    EXPECT_EQ(engine->tracks.at(1).name(), "only.here");
    document(0.25f);
    engine->reloadShow();
    EXPECT_FLOAT_EQ(engine->tracks.at(0).keys()[0].value, 0.25f);
    // A script without the section: no tracks, the default tempo, nothing bound.
    load("");
    EXPECT_EQ(engine->tracks.size(), 0u);
    EXPECT_EQ(engine->tracksBpm, 120);
    EXPECT_TRUE(engine->trackBindings.empty());
    EXPECT_FALSE(engine->flashes[0].driven());
}

// Every name fits one row of the targets' table, or is a free track, or names no kind or property.
TEST(TrackTargets, ANamesWordAndPropertyChooseItsRow) {
    struct Case {
        const char* name;
        TargetFit fit;
        const char* word;
        int property;
    };
    const Case cases[] = {
        {"2d:white.alpha", TargetFit::Fits, "2d", 0},     {"2d:white.b", TargetFit::Fits, "2d", 3},
        {"2d:trail.strength", TargetFit::Fits, "2d", 1},  {"cam:a.b.roll", TargetFit::Fits, "cam", 4},
        {"obj:node.scale", TargetFit::Fits, "obj", 6},    {"emit:e.rate", TargetFit::Fits, "emit", 0},
        {"scene:s.speed", TargetFit::Fits, "scene", 0},   {"greetings.alpha", TargetFit::Fits, "greetings", 0},
        {"cam:a.zoom", TargetFit::UnknownProperty, "", -1}, {"greetings.beta", TargetFit::UnknownProperty, "", -1},
        {"cma:a.fov", TargetFit::UnknownKind, "", -1},    {"greetings:x.alpha", TargetFit::UnknownKind, "", -1},
        {"speed", TargetFit::Free, "", -1},               {"my.value", TargetFit::Free, "", -1},
        {"shader:plasma.warp", TargetFit::Fits, "shader", 0}, {"shader:plasma", TargetFit::UnknownProperty, "", -1},
    };
    for (const Case& c : cases) {
        int property = -2;
        TargetFit fit = TargetFit::Free;
        const TrackTarget* t = targetOf(c.name, property, fit);
        EXPECT_EQ(fit, c.fit) << c.name;
        EXPECT_EQ(property, c.property) << c.name;
        EXPECT_EQ(t ? std::string(t->word) : std::string(), c.word) << c.name;
    }
}

// A stream's row is seconds x bpm / 60 x rows per beat, and a row's seconds land on that row.
TEST_F(TracksTest, AStreamsRowsAndTheirSecondsAreExactInverses) {
    struct Tempo {
        double bpm, rowsPerBeat;
    };
    for (const Tempo& tempo : {Tempo{120, 8}, Tempo{125, 4}, Tempo{97.3, 6}, Tempo{174, 3}}) {
        engine->tracksBpm = tempo.bpm;
        engine->tracksRowsPerBeat = tempo.rowsPerBeat;
        for (double row : {0.0, 1.0, 7.0, 64.0, 999.0, 12345.0, 12345.5, 2e6 + 1}) {
            const double seconds = engine->secondsAtTrackRow(row);
            EXPECT_NEAR(seconds, row * 60 / (tempo.bpm * tempo.rowsPerBeat), 1e-9);
            const double back = engine->timeAtSeconds(seconds).trackRow;
            EXPECT_GE(back, row) << tempo.bpm << " " << row;
            EXPECT_NEAR(back, row, 1e-9);
        }
    }
}

// A module of two orders: 4 rows at speed 6 (0.12 s a row), then 4 at speed 3 (0.06 s), each
// pattern broken after its fourth row: the rows as played are 0 to 7, not the patterns' 64.
class ModuleRowsTest : public TracksTest {
protected:
    void SetUp() override {
        TracksTest::SetUp();
        audio::shutdown();
        audio::forceSilent(true);
        modfile::Song song = testing_support::squareSong(2);
        song.at(0, 0, 0) = modfile::Cell{modfile::note(2, 0), 1, 0, 0};
        song.at(1, 0, 1) = modfile::Cell{0, 0, 0xF, 3};   // speed 3 from order 1's first row
        for (int p = 0; p < 2; ++p) song.at(p, 3, 2).effect = 0xD;
        song.orders = {0, 1};
        std::string error;
        ASSERT_TRUE(modfile::write(dir.file("rows.mod"), song, error)) << error;
    }
    void TearDown() override {
        engine->stopMusic();
        audio::shutdown();
        audio::forceSilent(false);
        TracksTest::TearDown();
    }
};

TEST_F(ModuleRowsTest, AModulesRowsAreTheRowsAsPlayedWithTheFractionOfTheSound) {
    load(kAlphaTrack, "it=\"1\" music=\"rows.mod\"");
    engine->startMusic(0);
    struct Case {
        double seconds, row;
    };
    const Case cases[] = {{0, 0}, {0.06, 0.5}, {0.36, 3}, {0.45, 3.75}, {0.48, 4}, {0.51, 4.5}, {0.63, 6.5}, {0.69, 7.5}};
    for (const Case& c : cases) {
        EXPECT_NEAR(engine->trackRowAtSeconds(c.seconds), c.row, 0.02) << c.seconds;
        // The inverse lands on the row: exactly for whole rows.
        const double seconds = engine->secondsAtTrackRow(c.row);
        EXPECT_NEAR(seconds, c.seconds, 0.002);
        if (c.row == std::floor(c.row)) EXPECT_EQ(engine->trackRowAtSeconds(seconds), c.row);
        else EXPECT_NEAR(engine->trackRowAtSeconds(seconds), c.row, 1e-9);
    }
    // A seek to order 1 lands on its first row exactly; a run's frame and a jump to its time agree.
    const FrameTime order1 = engine->timeAtMusicTime(1);
    EXPECT_EQ(order1.trackRow, 4.0);
    EXPECT_EQ(engine->timeAtSeconds(order1.showSeconds).trackRow, 4.0);
    const FrameTime run = engine->clockNow(0);
    EXPECT_EQ(engine->timeAtSeconds(run.showSeconds).trackRow, run.trackRow);
    // Past the end: every row played.
    EXPECT_EQ(engine->trackRowAtSeconds(5.0), 8.0);
}

}  // namespace
