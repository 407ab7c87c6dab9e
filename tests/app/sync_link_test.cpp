// The program with --author --sync, in-process against the tests' own editor: it connects at
// start, asks for the show's tracks in order, applies keys, seeks to the editor's row through
// the author's jump, pauses and resumes the author's clock, tells its row while it plays, and
// saves the keys where the script's <tracks> says (or beside the script) for the editor to open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AuthorMode.h"
#include "app/Options.h"
#include "app/Program.h"
#include "platform/Platform.h"
#include "support/TestEditor.h"
#include "support/TestMusic.h"
#include "support/TestSupport.h"
#include "support/recording/RecordingSceneEngine.h"
#include "tracks/TrackDocument.h"

namespace {

using testing_support::TestEditor;

const char* kScript =
    "<?xml version=\"1.0\" ?>\n<demoproject>\n"
    "<engineDEMO name=\"Sync\" starttime=\"0\" mp3=\"1\" music=\"tune.wav\" loadactions=\"1\">\n"
    "</engineDEMO>\n<engine2D/>\n</demoproject>\n";

// Each test runs in author mode, windowed, in a scratch folder, connected to a TestEditor that
// listens on its own port.
class SyncLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (platform::windowOpen()) platform::closeWindow();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        recording::reset();
        // Thirty seconds of silent music is enough room for the seek to 4 s and the rows played
        // after it.
        testing_support::writeSilentWav("tune.wav", 30.0);
        testing_support::writeFile("demotest.xml", kScript);
    }
    // The program is stopped only if start() made one, and the process then returns to the build
    // folder that every test begins from.
    void TearDown() override {
        if (program) program->stop();
        program.reset();
        platform::resetInput();
        ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
    }
    // `english` is set to 1 so no Language dialog is shown, and because a script is named, passing
    // 0 as the sum doesn't stop the start.
    void start(const char* script = kScript) {
        testing_support::writeFile("demotest.xml", script);
        Options options;
        options.author = true;
        options.windowed = true;
        options.english = 1;
        options.script = "demotest.xml";
        options.syncHost = "127.0.0.1";
        options.syncPort = editor.port();
        program = std::make_unique<Program>();
        ASSERT_EQ(program->start(options, 0, Screen::Live), Program::STARTED);
    }
    // The editor's waits call this between checks, so the show keeps drawing frames, and handling
    // the editor's messages, while the test waits.
    TestEditor::Pump frames() {
        return [this] { program->frame(FrameEnd::Shown); };
    }
    double row() const { return program->engine.frameTime().trackRow; }

    testing_support::ScratchDir dir;
    TestEditor editor;
    std::unique_ptr<Program> program;
};

TEST_F(SyncLinkTest, TheEditorDrivesTheShowAndTheShowTellsItsRow) {
    start();
    // Tracks are added in order before the editor accepts the show, and the requests are expected
    // in that same order.
    tracks::TrackSet& set = program->engine.tracks;   // what the script's <tracks> declares
    set.add("2d:white.alpha");
    set.add("cam:orbit.fov");
    ASSERT_TRUE(editor.acceptShow(frames()));
    ASSERT_TRUE(editor.waitFor(frames(), [&] { return editor.trackRequests().size() == 2; }));
    EXPECT_EQ(editor.trackRequests(), (std::vector<std::string>{"2d:white.alpha", "cam:orbit.fov"}));

    // Row 32 lies halfway between the keys at rows 0 and 64, so a value that runs from 60 to 30
    // should read 45 there.
    editor.send(TestEditor::setKey(1, 0, 60, 1) + TestEditor::setKey(1, 64, 30, 0));
    ASSERT_TRUE(editor.waitFor(frames(), [&] { return set.at(1).keys().size() == 2; }));
    EXPECT_FLOAT_EQ(set.at(1).value(32), 45);

    // Paused by the editor: the author's clock holds the time, the music with it.
    editor.send(TestEditor::pause(1));
    // The pause is sent over the link, and the show's author state has to record it.
    ASSERT_TRUE(editor.waitFor(frames(), [&] { return author::paused(program->authorState); }));
    EXPECT_TRUE(program->engine.timeHeld);
    editor.send(TestEditor::setRow(64));   // 4 s at 120 beats a minute, 8 rows a beat
    ASSERT_TRUE(editor.waitFor(frames(), [&] { return std::fabs(row() - 64) < 0.01; }));
    // Ten more frames while paused must leave the row where the seek put it.
    for (int i = 0; i < 10; ++i) program->frame(FrameEnd::Shown);
    EXPECT_NEAR(row(), 64, 0.01) << "paused: the row stands";
    EXPECT_NEAR(program->engine.frameTime().showSeconds, 4, 0.01);

    // Playing again: the show tells the editor each row it reaches from there.
    const size_t sentBefore = editor.rowsSent().size();
    editor.send(TestEditor::pause(0));
    // At least two new rows and a last row past 64 show that the clock is running again after the
    // resume.
    ASSERT_TRUE(editor.waitFor(frames(), [&] {
        return editor.rowsSent().size() > sentBefore + 1 && editor.rowsSent().back() > 64;
    }));
    EXPECT_FALSE(author::paused(program->authorState));
    // Every row sent after the first is checked to be strictly greater than the one before it.
    for (size_t i = sentBefore + 1; i < editor.rowsSent().size(); ++i)
        EXPECT_GT(editor.rowsSent()[i], editor.rowsSent()[i - 1]) << "rows are sent as they change";
    EXPECT_GE(editor.rowsSent()[sentBefore], 64u);
    // Every message from the show must have decoded cleanly.
    EXPECT_FALSE(editor.garbled());
}

TEST_F(SyncLinkTest, SaveWritesTheDocumentTheTracksSectionNamesOrOneBesideTheScript) {
    start();
    tracks::TrackSet& set = program->engine.tracks;
    set.add("2d:white.alpha");
    // The ampersand, angle brackets and quotes in this name have to survive being written into the
    // saved document and read back.
    set.add("free & <odd> \"name\"");
    ASSERT_TRUE(editor.acceptShow(frames()));
    ASSERT_TRUE(editor.waitFor(frames(), [&] { return editor.trackRequests().size() == 2; }));
    // The last key is at row 900, which is why the document should say 901 rows; 1/3 isn't exact
    // in binary, so the exact comparisons below check that a float survives the text round trip.
    editor.send(TestEditor::setKey(0, 3, 0.25f, 2) + TestEditor::setKey(0, 900, -1.5e6f, 3) +
                TestEditor::setKey(1, 17, 1.0f / 3, 1));
    ASSERT_TRUE(editor.waitFor(frames(), [&] { return set.keyCount() == 3; }));

    // An empty name saves beside the script as demotest.rocket and prints "names no file"; a named
    // file in a subfolder needs that folder to exist first.
    for (const std::string file : {"", "keys/show.rocket"}) {
        SCOPED_TRACE(file);
        program->engine.tracksFile = file;
        const std::string expected = file.empty() ? "demotest.rocket" : file;
        if (!file.empty()) {
            ASSERT_EQ(system("mkdir -p keys"), 0);
        }
        testing::internal::CaptureStderr();
        editor.send(TestEditor::saveTracks());
        // The save has finished once the expected file can be opened for reading.
        const bool saved = editor.waitFor(frames(), [&] { return access(expected.c_str(), R_OK) == 0; });
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(saved) << said;
        EXPECT_NE(said.find("saved in " + expected), std::string::npos) << said;
        // The "names no file" notice must appear exactly when no file was named.
        EXPECT_EQ(said.find("names no file") != std::string::npos, file.empty()) << said;

        const std::string text = testing_support::readFile(expected);
        tracks::TrackSet back;
        uint32_t rows = 0;
        std::vector<tracks::DocumentProblem> problems;
        ASSERT_TRUE(tracks::readDocument(text.data(), text.size(), back, rows, problems)) << text;
        EXPECT_TRUE(problems.empty());
        EXPECT_EQ(rows, 901u);
        ASSERT_EQ(back.size(), set.size());
        for (size_t t = 0; t < set.size(); ++t) {
            EXPECT_EQ(back.at(t).name(), set.at(t).name());
            ASSERT_EQ(back.at(t).keys().size(), set.at(t).keys().size());
            for (size_t k = 0; k < set.at(t).keys().size(); ++k) {
                EXPECT_EQ(back.at(t).keys()[k].row, set.at(t).keys()[k].row);
                EXPECT_EQ(back.at(t).keys()[k].value, set.at(t).keys()[k].value);
                EXPECT_EQ(back.at(t).keys()[k].interpolation, set.at(t).keys()[k].interpolation);
            }
        }
    }
    EXPECT_EQ(testing_support::readFile("demotest.xml"), kScript) << "the script is left as it was";
    // Saving twice must not drop the editor's connection.
    EXPECT_TRUE(program->sync->client().connected());
}

// The section's file is one the author mode watches: the show's own save of it is no edit, and
// reads nothing again.
TEST_F(SyncLinkTest, TheShowsOwnSaveIsNoEditToReloadFor) {
    // The tracks section is inserted just before the closing tag, so the author mode watches
    // keys.rocket.
    const std::string script = std::string(kScript).insert(std::string(kScript).find("</demoproject>"),
                                                           "<tracks file=\"keys.rocket\"/>\n");
    testing_support::writeFile("keys.rocket", "<sync rows=\"0\"><tracks/></sync>\n");
    start(script.c_str());
    program->engine.tracksFile = "keys.rocket";   // what the section names
    program->engine.tracks.add("free");
    ASSERT_TRUE(editor.acceptShow(frames()));
    ASSERT_TRUE(editor.waitFor(frames(), [&] { return editor.trackRequests().size() == 1; }));
    const long loads = program->engine.showsLoaded;
    testing::internal::CaptureStderr();
    // A key and a save arrive in one message; the wait below ends when row 8 appears in the file.
    editor.send(TestEditor::setKey(0, 8, 2, 1) + TestEditor::saveTracks());
    const bool saved = editor.waitFor(frames(), [&] {
        return testing_support::readFile("keys.rocket").find("row=\"8\"") != std::string::npos;
    });
    const double savedAt = platform::tickMs();
    // Waiting until the author mode has looked at its files after the save guarantees the reload
    // check has run before the assertions.
    const bool looked = editor.waitFor(frames(), [&] { return program->authorState.lastLookMs > savedAt; });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(saved && looked) << said;
    EXPECT_EQ(said.find("read again"), std::string::npos) << said;
    // An unchanged load count confirms that the show's own write didn't trigger a reload.
    EXPECT_EQ(program->engine.showsLoaded, loads);
    EXPECT_TRUE(program->sync->client().connected());
}

// A shared show's traps around the editor's save: links and a FIFO at the name the save once
// wrote beside the document, a link as the document, the script or the music named as the
// tracks' file. The keys are saved, or refused with a line; nothing outside is written, no
// file the show reads is replaced, and nothing waits on the FIFO.
TEST_F(SyncLinkTest, ASaveIsNeverWrittenThroughALinkNorOverAFileTheShowReads) {
    testing_support::ScratchDir outside;
    const std::string victim = outside.file("bashrc");
    start();
    // The subfolder lets "sub/../tune.wav" name the music by another path.
    ASSERT_EQ(mkdir("sub", 0700), 0);
    program->engine.tracks.add("free");
    program->engine.tracks.at(0).setKey({4, 1.0f, 1});
    // The music's bytes are kept, so any overwrite of tune.wav can be detected.
    const std::string music = testing_support::readFile("tune.wav");
    struct Case {
        const char* name;
        const char* tracksFile;
        void (*prepare)(const std::string& victim);
        const char* refusal;   // null: saved
    } cases[] = {
        {"a link at the old temporary's name", "",
         [](const std::string& v) { ASSERT_EQ(symlink(v.c_str(), "demotest.rocket.saving"), 0); }, nullptr},
        {"a FIFO at the old temporary's name", "",
         [](const std::string&) { ASSERT_EQ(mkfifo("demotest.rocket.saving", 0600), 0); }, nullptr},
        {"a link out as the document", "keys.rocket",
         [](const std::string& v) { ASSERT_EQ(symlink(v.c_str(), "keys.rocket"), 0); }, "outside the show's folder"},
        {"a link to the music as the document", "keys.rocket",
         [](const std::string&) { ASSERT_EQ(symlink("tune.wav", "keys.rocket"), 0); },
         "keys.rocket: the script names it at line 3"},
        {"the script", "demotest.xml", [](const std::string&) {}, "demotest.xml: the show reads it as its script"},
        {"the music", "tune.wav", [](const std::string&) {}, "the script names it at line 3"},
        {"the music by another spelling", "sub/../tune.wav", [](const std::string&) {}, "music=\"tune.wav\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers from the previous case are removed; unlink ignores names that don't exist.
        for (const char* name : {"demotest.rocket", "demotest.rocket.saving", "keys.rocket"}) unlink(name);
        testing_support::writeFile(victim, "the user's own");
        c.prepare(victim);
        program->engine.tracksFile = c.tracksFile;
        testing::internal::CaptureStderr();
        // The save is called directly rather than through the editor, so each case is checked
        // right after it returns.
        program->sync->syncSave();
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.refusal) {
            EXPECT_NE(said.find("the keys were not saved"), std::string::npos) << said;
            EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
        } else {
            EXPECT_NE(testing_support::readFile("demotest.rocket").find("row=\"4\""), std::string::npos) << said;
        }
        // Whatever the case, the outside file, the script and the music must keep the bytes they
        // had before.
        EXPECT_EQ(testing_support::readFile(victim), "the user's own");
        EXPECT_EQ(testing_support::readFile("demotest.xml"), kScript);
        EXPECT_EQ(testing_support::readFile("tune.wav"), music);
    }
}

}  // namespace
