// The real program with --author --sync against the tests' own editor: it connects and greets,
// tells its row as it plays, seeks to the row the editor sends, and goes on without an editor.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

TEST(SyncEditor, WithoutAuthorModeTheOptionIsRefused) {
    ShowRunner show;
    EXPECT_EQ(show.run("--sync localhost:1338"), 2);
    EXPECT_NE(show.errors().find("--sync: needs --author"), std::string::npos) << show.errors();
}

}  // namespace
