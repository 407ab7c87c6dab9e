// The real program with --author --sync against the tests' own editor: it connects and greets,
// tells its row as it plays, seeks to the row the editor sends, and goes on without an editor;
// with a script that declares tracks, it asks for them in order and draws, seeks, pauses and
// saves as the editor says.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ShowRunner.h"
#include "support/TestEditor.h"

namespace {

using testing_support::TestEditor;

TEST(SyncEditor, TheProgramConnectsTellsItsRowAndSeeksToTheEditors) {
    TestEditor editor;
    ShowRunner show;
    show.start({"--author", "--sync", editor.address(), "--windowed", "--lang", "en", "--no-sound"});
    ASSERT_TRUE(editor.acceptShow(nullptr, "hello, demo!")) << show.errors();
    // The shipped script declares no tracks: the show asks for none and tells its row.
    ASSERT_TRUE(editor.waitFor(nullptr, [&] { return !editor.rowsSent().empty() && editor.rowsSent().back() >= 16; }, 60))
        << show.errors();
    EXPECT_TRUE(editor.trackRequests().empty());
    EXPECT_TRUE(std::is_sorted(editor.rowsSent().begin(), editor.rowsSent().end()));

    // Back to row 2: the rows told from there start again near it.
    const size_t before = editor.rowsSent().size();
    editor.send(TestEditor::setRow(2));
    ASSERT_TRUE(editor.waitFor(nullptr, [&] { return editor.rowsSent().size() > before && editor.rowsSent().back() < 16; }, 30))
        << show.errors();
    EXPECT_FALSE(editor.garbled());
    EXPECT_NE(show.errors().find("sync: connected to the editor at " + editor.address()), std::string::npos)
        << show.errors();

    // The editor goes away: said once, and the show plays on.
    editor.hangUp();
    ASSERT_TRUE(waitFor([&] { return show.errors().find("the editor went away") != std::string::npos; }, 30))
        << show.errors();
    EXPECT_TRUE(show.running());
    const unsigned long window = show.findWindow("Lumo - author mode", 30);
    ASSERT_NE(window, 0u) << show.errors();
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

// A white flash whose alpha and red are tracks (a stream show: 16 rows a second), and a free
// track; the keys' file does not exist yet.
const char* const kTrackedScript =
    "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO name=\"Synced\" starttime=\"0\" mp3=\"1\" "
    "music=\"music/lumo.ogg\" loadactions=\"1\"/>\n<engine2D>\n<object name=\"white\" class=\"flash\" "
    "fadein=\"0.5\" fadeout=\"0.03\" blendfunc=\"0\"><color r=\"1\" g=\"1\" b=\"1\"/></object>\n</engine2D>\n"
    "<tracks file=\"synced.rocket\" bpm=\"120\" rowsPerBeat=\"8\">\n<track name=\"2d:white.alpha\"/>\n"
    "<track name=\"2d:white.r\"/>\n<track name=\"free\"/>\n</tracks>\n</demoproject>\n";

TEST(SyncEditor, TheScriptsTracksAreAskedForInOrderAndFollowTheEditorsKeysRowsPauseAndSave) {
    TestEditor editor;
    ShowRunner show;
    testing_support::writeFile(show.file("synced.xml"), kTrackedScript);
    show.start({"--script", "synced.xml", "--author", "--sync", editor.address(), "--windowed", "--lang", "en",
                "--no-sound"});
    ASSERT_TRUE(editor.acceptShow(nullptr, "hello, demo!")) << show.errors();
    ASSERT_TRUE(editor.waitFor(nullptr, [&] { return editor.trackRequests().size() == 3; }, 60)) << show.errors();
    EXPECT_EQ(editor.trackRequests(), (std::vector<std::string>{"2d:white.alpha", "2d:white.r", "free"}));
    const unsigned long window = show.findWindow("Synced - author mode", 60);
    ASSERT_NE(window, 0u) << show.errors();
    // Right of the middle: clear of the heads-up display and the timeline strip.
    auto colour = [&] { return show.meanColour(window, 560, 250, 150, 100); };
    auto shows = [&](const std::function<bool(const std::array<double, 3>&)>& seen) {
        return editor.waitFor(nullptr, [&] { return seen(colour()); }, 30);
    };
    ASSERT_TRUE(shows([](const auto& c) { return c[1] < 30; })) << "no keys: the flash is not drawn\n" << show.errors();

    // Paused; the alpha rises from row 768 (0) to row 832 (1), and the show seeks to row 800:
    // the flash at half.
    editor.send(TestEditor::pause(1));
    ASSERT_TRUE(editor.waitFor(nullptr, [&] { return show.errors().find("author: paused at") != std::string::npos; }))
        << show.errors();
    editor.send(TestEditor::setKey(0, 768, 0, 1) + TestEditor::setKey(0, 832, 1, 0) + TestEditor::setRow(800));
    ASSERT_TRUE(shows([](const auto& c) { return c[0] > 90 && c[0] < 165 && c[1] > 90 && c[1] < 165; }))
        << show.errors();
    // The rows told before the pause have all been read by now (the editor reads before it looks).
    const size_t rowsWhilePlaying = editor.rowsSent().size();
    // The red track's key: the flash turns cyan, still at half (paused on row 800), and no row
    // was told meanwhile.
    editor.send(TestEditor::setKey(1, 0, 0, 0));
    ASSERT_TRUE(shows([](const auto& c) { return c[0] < 30; })) << show.errors();
    EXPECT_GT(colour()[1], 90);
    EXPECT_LT(colour()[1], 165);
    EXPECT_EQ(editor.rowsSent().size(), rowsWhilePlaying);

    // Playing again, from row 800 on: the flash reaches full past row 832.
    editor.send(TestEditor::pause(0));
    ASSERT_TRUE(shows([](const auto& c) { return c[1] > 220; })) << show.errors();
    ASSERT_GT(editor.rowsSent().size(), rowsWhilePlaying);
    EXPECT_GE(editor.rowsSent()[rowsWhilePlaying], 800u);
    EXPECT_LT(editor.rowsSent()[rowsWhilePlaying], 832u);

    // Saved to the section's file, made now; the script is untouched.
    editor.send(TestEditor::saveTracks());
    ASSERT_TRUE(editor.waitFor(nullptr, [&] {
        return testing_support::readFile(show.file("synced.rocket")).find("</sync>") != std::string::npos;
    })) << show.errors();
    const std::string saved = testing_support::readFile(show.file("synced.rocket"));
    for (const char* line : {"<track name=\"2d:white.alpha\">\n\t\t\t<key row=\"768\" value=\"0\" interpolation=\"1\"/>\n"
                             "\t\t\t<key row=\"832\" value=\"1\" interpolation=\"0\"/>",
                             "<track name=\"2d:white.r\">\n\t\t\t<key row=\"0\" value=\"0\" interpolation=\"0\"/>",
                             "<track name=\"free\">\n\t\t</track>"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
    EXPECT_EQ(testing_support::readFile(show.file("synced.xml")), kTrackedScript);
    EXPECT_FALSE(editor.garbled());
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

TEST(SyncEditor, WithoutAuthorModeTheOptionIsRefused) {
    ShowRunner show;
    EXPECT_EQ(show.run("--sync localhost:1338"), 2);
    EXPECT_NE(show.errors().find("--sync: needs --author"), std::string::npos) << show.errors();
}

}  // namespace
