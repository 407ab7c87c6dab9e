// The real program, run from a copy of the staged show folder.
#include <X11/keysym.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "ShowRunner.h"

namespace {

const char* kTitle = "Lumo";

TEST(Program, MissingScriptEndsWithStatus255AndNoWindow) {
    ShowRunner show;
    std::remove(show.file("demotest.xml").c_str());
    show.start();
    EXPECT_EQ(show.wait(20), 255);
}

TEST(Program, ChangedScriptIsRefusedBeforeAnyWindowOpens) {
    ShowRunner show;
    std::ofstream(show.file("demotest.xml"), std::ios::app) << "\n";
    show.start();
    EXPECT_EQ(show.wait(20), 255);
    EXPECT_NE(show.errors().find("[Constructor] Strange seeing something"), std::string::npos) << show.errors();
    EXPECT_EQ(show.errors().find("Language"), std::string::npos) << show.errors();
}

TEST(Program, OpensItsTitledWindowAndEndsOnEscape) {
    ShowRunner show;
    show.start();
    const unsigned long window = show.findWindow(kTitle, 60);
    ASSERT_NE(window, 0u) << show.errors();
    EXPECT_EQ(show.windowTitle(window), kTitle);
    EXPECT_NE(show.errors().find("[Language] English text? -> No"), std::string::npos) << show.errors();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(show.running()) << show.errors();
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

}  // namespace

namespace {

TEST(Program, MissingScriptSaysWhichFileItLookedForAndWhere) {
    ShowRunner show;
    std::remove(show.file("demotest.xml").c_str());
    EXPECT_EQ(show.run(""), 255);
    EXPECT_NE(show.errors().find("looked for demotest.xml in " + show.folder()), std::string::npos) << show.errors();
}

// --help and --version answer on standard output; a wrong option or value is one line and 2.
TEST(Program, CommandLineAnswersAndRefuses) {
    ShowRunner show;
    std::string out;
    EXPECT_EQ(show.run("--help", &out), 0);
    for (const char* word : {"--author", "--check", "--new", "--script", "--size", "--lang", "Space", "Page Up"})
        EXPECT_NE(out.find(word), std::string::npos) << word << "\n" << out;
    EXPECT_EQ(show.run("--version", &out), 0);
    EXPECT_NE(out.find("lumo "), std::string::npos) << out;
    struct {
        const char* options;
        const char* named;
    } wrong[] = {{"--bogus", "--bogus"}, {"--size 12x9", "--size"}, {"--size wide", "--size"},
                 {"--lang fr", "--lang"}, {"--start -3", "--start"}, {"--windowed --fullscreen", "--fullscreen"}};
    for (const auto& w : wrong) {
        EXPECT_EQ(show.run(w.options), 2) << w.options;
        EXPECT_NE(show.errors().find(w.named), std::string::npos) << w.options << ": " << show.errors();
    }
}

// The checker needs no display: the shipped script checks clean, a broken one names its line.
TEST(Program, CheckReportsTheScriptWithoutAWindow) {
    ShowRunner show;
    std::string out;
    EXPECT_EQ(show.run("--check", &out), 0) << out << show.errors();
    EXPECT_EQ(out.rfind("demotest.xml: no problems, ", 0), 0u) << out;   // one line: clean
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    std::string script = testing_support::readFile(show.file("demotest.xml"));
    script.replace(script.find("<engine2D>"), 10, "<engine2D><object name=\"x\" class=\"flash\" fadein=\"zero\"/>");
    testing_support::writeFile(show.file("broken.xml"), script);
    EXPECT_EQ(show.run("--check broken.xml", &out), 1);
    EXPECT_NE(out.find("broken.xml:"), std::string::npos) << out;
    EXPECT_NE(out.find(": error:"), std::string::npos) << out;
}

}  // namespace

namespace {

// A capture needs no display: the frames and the music go into the file, nothing is left
// under a temporary name, and a name of no known kind is refused without a file.
// --fullscreen takes the desktop as it is: no question, even where the display has no 800 x 600
// mode (this virtual display has only its own 1024 x 768). Without a window manager the window
// keeps the size it was opened at; a desktop makes it the screen's, and the show is letterboxed.
TEST(Program, FullscreenFillsTheDesktopWithoutAsking) {
    ShowRunner show;
    show.start({"--fullscreen", "--lang", "en", "--start", "5"});
    const unsigned long window = show.findWindow(kTitle, 60);
    ASSERT_NE(window, 0u) << show.errors();
    int w = 0, h = 0;
    show.windowSize(window, w, h);
    EXPECT_GE(w, 800);
    EXPECT_GE(h, 600);
    EXPECT_TRUE(waitFor([&] { return show.brightness(window, 0, 0, w, h) > 20; })) << show.errors();
    EXPECT_EQ(show.errors().find("Fullscreen Mode"), std::string::npos) << show.errors();
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

// A window of another shape: the show fitted whole, black bars beside it.
TEST(Program, AWideWindowLetterboxesTheShow) {
    ShowRunner show;
    show.start({"--size", "1000x500", "--lang", "en", "--start", "5"});
    const unsigned long window = show.findWindow(kTitle, 60);
    ASSERT_NE(window, 0u) << show.errors();
    // The picture is 666 x 500 from x = 167.
    EXPECT_TRUE(waitFor([&] { return show.brightness(window, 200, 0, 600, 500) > 20; })) << show.errors();
    EXPECT_LT(show.brightness(window, 0, 0, 160, 500), 1.0);
    EXPECT_LT(show.brightness(window, 840, 0, 160, 500), 1.0);
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

TEST(Program, CapturesASecondOfTheShowWithoutADisplay) {
    ShowRunner show;
    const std::string noDisplay = "--lang en --from 30.5 --to 31 --fps 10 --capture ";
    const int status = std::system(("cd '" + show.folder() + "' && env -u DISPLAY DEMO_DIALOGS=stderr ./lumo " +
                                    noDisplay + "clip.mkv > /dev/null 2> capture.txt").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0) << testing_support::readFile(show.file("capture.txt"));
    std::ifstream clip(show.file("clip.mkv"), std::ios::binary | std::ios::ate);
    EXPECT_GT(clip.tellg(), 10000) << testing_support::readFile(show.file("capture.txt"));
    EXPECT_NE(testing_support::readFile(show.file("capture.txt")).find("5 frames written"), std::string::npos);
    EXPECT_FALSE(std::ifstream(show.file("clip.part.mkv")).good());

    const int refused = std::system(("cd '" + show.folder() + "' && env -u DISPLAY DEMO_DIALOGS=stderr ./lumo " +
                                     noDisplay + "clip.avi > /dev/null 2> refused.txt").c_str());
    EXPECT_NE(WEXITSTATUS(refused), 0);
    EXPECT_NE(testing_support::readFile(show.file("refused.txt")).find("clip.avi"), std::string::npos);
    EXPECT_FALSE(std::ifstream(show.file("clip.avi")).good());
}

// Ranges of the same length hold the same whole frames wherever they lie in the show.
TEST(Program, CaptureFrameCountsAreTheSameWhereverTheRangeLies) {
    ShowRunner show;
    for (const char* range : {"--from 3 --to 3.05", "--from 10 --to 10.05"}) {
        const int status =
            std::system(("cd '" + show.folder() + "' && env -u DISPLAY DEMO_DIALOGS=stderr ./lumo --lang en --fps 20 " +
                         range + " --capture clip.mkv > /dev/null 2> capture.txt").c_str());
        const std::string said = testing_support::readFile(show.file("capture.txt"));
        EXPECT_EQ(WEXITSTATUS(status), 0) << range << "\n" << said;
        EXPECT_NE(said.find(" 1 frames written"), std::string::npos) << range << "\n" << said;
    }
}

}  // namespace
