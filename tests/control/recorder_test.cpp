// Recording: live values at known rows become keys (step for buttons, linear for faders, one a
// row), and the saved document reads back with them; the recorded tracks' live values let go.
#include "ControlFixture.h"

#include "control/Recorder.h"
#include "tracks/TrackDocument.h"

namespace tracks {
static bool operator==(const Key& a, const Key& b) {
    return a.row == b.row && a.value == b.value && a.interpolation == b.interpolation;
}
static std::ostream& operator<<(std::ostream& out, const Key& k) {
    return out << "{" << k.row << ", " << k.value << ", " << int(k.interpolation) << "}";
}
}  // namespace tracks

namespace {

using control::Feel;
using tracks::Key;

std::vector<Key> keysOf(const tracks::TrackSet& set, const char* name) {
    const tracks::Track* t = set.find(name);
    return t ? t->keys() : std::vector<Key>{};
}

TEST_F(ControlTest, LiveValuesAtKnownRowsBecomeKeysAndTheSavedDocumentReadsBack) {
    load();
    control::Recorder recorder;
    const size_t fader = size_t(engine->tracks.indexOf("cam:orbit.fov"));
    const size_t button = size_t(engine->tracks.indexOf("pad"));
    EXPECT_FALSE(recorder.note(engine->tracks, fader, 1, Feel::Fader, 0)) << "not armed";
    recorder.arm();
    const struct {
        size_t track;
        float value;
        Feel feel;
        double row;
    } kNotes[] = {
        {fader, 30, Feel::Fader, 0.1},  {fader, 40, Feel::Fader, 0.9},   // one key a row: the row's last
        {fader, 60, Feel::Fader, 3.5},  {button, 1, Feel::Button, 2.0},
        {button, 0, Feel::Button, 2.99}, {button, 1, Feel::Button, 8.0},
    };
    for (const auto& n : kNotes) EXPECT_TRUE(recorder.note(engine->tracks, n.track, n.value, n.feel, n.row));
    EXPECT_FALSE(recorder.note(engine->tracks, fader, 1, Feel::Fader, -1)) << "before the first row";
    const std::vector<Key> faderKeys = {{0, 40, 1}, {3, 60, 1}};
    const std::vector<Key> buttonKeys = {{2, 0, 0}, {8, 1, 0}};
    EXPECT_EQ(keysOf(engine->tracks, "cam:orbit.fov"), faderKeys);
    EXPECT_EQ(keysOf(engine->tracks, "pad"), buttonKeys);
    EXPECT_EQ(recorder.keysMade(), 4);

    engine->tracks.at(fader).setLive(55);
    std::string said;
    ASSERT_TRUE(recorder.stop(*engine, said)) << said;
    EXPECT_NE(said.find("4 keys in 2 tracks saved to recorded.rocket"), std::string::npos) << said;
    EXPECT_FALSE(engine->tracks.at(fader).hasLive()) << "the recorded keys play now";
    EXPECT_FLOAT_EQ(engine->tracks.at(fader).value(1.5), 50.0f) << "linear from row 0 to row 3";

    const std::string text = testing_support::readFile("recorded.rocket");
    tracks::TrackSet back;
    uint32_t rows = 0;
    std::vector<tracks::DocumentProblem> problems;
    ASSERT_TRUE(tracks::readDocument(text.data(), text.size(), back, rows, problems)) << text;
    EXPECT_EQ(keysOf(back, "cam:orbit.fov"), faderKeys);
    EXPECT_EQ(keysOf(back, "pad"), buttonKeys);
    EXPECT_EQ(rows, 9u);
}

TEST_F(ControlTest, LiveValuesReachingTracksThroughAPassAreRecordedAtTheShowsRow) {
    load();
    engine->tracksFile = "show.rocket";   // the tracks' own document is where the keys go
    control::Recorder recorder;
    recorder.arm();
    const double row = engine->frameTime().trackRow;
    for (const auto& m : {oscMessage("/lumo/white", "f", {0.5}), oscMessage("/flash")})
        ASSERT_TRUE(control::readOscPacket(m.data(), m.size(), engine->controls, queue, counts));
    applyQueue(nullptr, &recorder);
    EXPECT_EQ(keysOf(engine->tracks, "2d:white.alpha"), (std::vector<Key>{{uint32_t(row), 0.5f, 1}}));
    EXPECT_EQ(recorder.keysMade(), 1) << "an action is no live value: not recorded";
    std::string said;
    ASSERT_TRUE(recorder.stop(*engine, said)) << said;
    EXPECT_NE(testing_support::readFile("show.rocket").find("2d:white.alpha"), std::string::npos);
}

// A shared show's traps around the recording's file: a link at the name the save once wrote
// beside it, a link as the file, the script named as the tracks' file. The recording is saved,
// or refused with a line, and nothing outside is written nor the script replaced.
TEST_F(ControlTest, ARecordingIsNeverWrittenThroughALinkNorOverTheScript) {
    testing_support::ScratchDir outside;
    const std::string victim = outside.file("bashrc");
    struct Case {
        const char* name;
        const char* tracksFile;
        const char* linkAt;    // a link to the victim under this name, or null
        const char* refusal;   // null: saved
    } cases[] = {
        {"a link at the old temporary's name", "", "recorded.rocket.saving", nullptr},
        {"a link out as the file", "", "recorded.rocket", "recorded.rocket lies outside the show's folder"},
        {"the script as the tracks' file", "demotest.xml", nullptr, "demotest.xml: the show reads it as its script"},
        {"the script by another spelling", "./demotest.xml", nullptr, "as its script"},
    };
    load();
    const std::string script = testing_support::readFile("demotest.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::writeFile(victim, "the user's own");
        unlink("recorded.rocket");
        unlink("recorded.rocket.saving");
        if (c.linkAt) {
            ASSERT_EQ(symlink(victim.c_str(), c.linkAt), 0);
        }
        engine->tracksFile = c.tracksFile;
        control::Recorder recorder;
        recorder.arm();
        ASSERT_TRUE(recorder.note(engine->tracks, size_t(engine->tracks.indexOf("pad")), 1, Feel::Button, 2));
        std::string said;
        EXPECT_EQ(recorder.stop(*engine, said), c.refusal == nullptr) << said;
        if (c.refusal) {
            EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
        }
        EXPECT_EQ(testing_support::readFile(victim), "the user's own");
        EXPECT_EQ(testing_support::readFile("demotest.xml"), script);
    }
}

}  // namespace
