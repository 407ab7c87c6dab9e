// The real program, run from a copy of the staged show folder.
#include <X11/keysym.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ShowRunner.h"
#include "support/HostileShow.h"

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
                 {"--lang fr", "--lang"}, {"--start -3", "--start"}, {"--windowed --fullscreen", "--fullscreen"},
                 // numbers that are none, or overflow what holds them
                 {"--start nan", "--start"}, {"--start inf", "--start"}, {"--start 1e40", "--start"},
                 {"--from nan --capture c.mkv", "--from"}, {"--to -nan --capture c.mkv", "--to"},
                 {"--to 1e400 --capture c.mkv", "--to"}, {"--fps nan --capture c.mkv", "--fps"},
                 {"--fps 4294967356 --capture c.mkv", "--fps"},
                 {"--size 4294967312x600", "--size"}, {"--size 800x-600", "--size"}, {"--size 0800x600x", "--size"},
                 {"--capture ''", "--capture"}};
    for (const auto& w : wrong) {
        EXPECT_EQ(show.run(w.options), 2) << w.options;
        const std::string said = show.errors();
        EXPECT_NE(said.find(w.named), std::string::npos) << w.options << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << w.options << ": " << said;
    }
}

// A folder given as the script is named as one, by the show and by the checker alike.
TEST(Program, AFolderGivenAsTheScriptIsNamedAsOne) {
    ShowRunner show;
    std::filesystem::create_directory(show.file("shows"));
    std::string out;
    EXPECT_EQ(show.run("--script shows --lang en"), 255);
    EXPECT_NE(show.errors().find("shows: is a folder"), std::string::npos) << show.errors();
    EXPECT_EQ(show.errors().find("CORRUPT"), std::string::npos) << show.errors();
    EXPECT_EQ(show.run("--check shows", &out), 1);
    EXPECT_NE(out.find("shows:"), std::string::npos) << out;
    EXPECT_NE(out.find("is a folder"), std::string::npos) << out;
}

// The checker needs no display: the shipped script checks clean, a broken one names its line.
TEST(Program, CheckReportsTheScriptWithoutAWindow) {
    ShowRunner show;
    std::string out;
    EXPECT_EQ(show.run("--check", &out), 0) << out << show.errors();
    // Clean: the last line says so, after only the notes of the models' sizes.
    EXPECT_EQ(lastLine(out).rfind("demotest.xml: no problems, ", 0), 0u) << out;
    EXPECT_TRUE(onlyNotesBefore(out, "demotest.xml:")) << out;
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

// A model file that aborts the importer library (found by the fuzzer; it used to end the check,
// the show and the capture with status 134) costs its model only.
TEST(Program, AModelThatAbortsTheImporterCostsOnlyItsModel) {
    ShowRunner show;
    const std::string ply = testing_support::readFile(DEMO_SOURCE_DIR "/fuzz/corpus/model/ply_triangulate_assert_aborts.ply");
    testing_support::writeFile(show.file("models/abort.ply"), ply.substr(1));   // its first byte chose the harness's kind
    std::string script = testing_support::readFile(show.file("demotest.xml"));
    script.insert(script.find("<model name=\"sala\""), "<model name=\"roto\" file=\"models/abort.ply\" />");
    testing_support::writeFile(show.file("abort.xml"), script);
    std::string out;
    EXPECT_EQ(show.run("--check abort.xml", &out), 1) << out << show.errors();
    EXPECT_NE(out.find("abort.xml:"), std::string::npos) << out;
    EXPECT_NE(out.find("the importer aborted"), std::string::npos) << out;
    const int status = std::system(("cd '" + show.folder() + "' && env -u DISPLAY DEMO_DIALOGS=stderr ./lumo --script abort.xml "
                                    "--lang en --from 57.6 --to 57.8 --fps 10 --capture clip.mkv > /dev/null 2> capture.txt").c_str());
    const std::string said = testing_support::readFile(show.file("capture.txt"));
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find("models/abort.ply"), std::string::npos) << said;
    EXPECT_NE(said.find("frames written"), std::string::npos) << said;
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

// Run from another folder than the script's: the capture lands where the command ran, not in
// the show's folder. There an earlier, longer sequence of the name loses its later frames (said),
// and a file under the part name of the sound stays as it was.
TEST(Program, ACaptureLandsWhereTheCommandRan) {
    ShowRunner show;
    const std::string run = show.file("run");
    std::filesystem::create_directory(run);
    const auto frame = [&](int i) { return run + "/rel-00000" + std::to_string(i) + ".png"; };
    for (int i = 0; i < 8; ++i) testing_support::writeFile(frame(i), "old");
    testing_support::writeFile(run + "/rel.part.wav", "keep");
    testing_support::writeFile(show.file("rel.wav"), "keep");
    const int status = std::system(("cd '" + run + "' && env -u DISPLAY DEMO_DIALOGS=stderr ../lumo --lang en "
                                    "--script ../demotest.xml --from 30.5 --to 31 --fps 10 --capture rel.png "
                                    "> /dev/null 2> ../capture.txt").c_str());
    const std::string said = testing_support::readFile(show.file("capture.txt"));
    ASSERT_EQ(WEXITSTATUS(status), 0) << said;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(testing_support::readFile(frame(i)).substr(1, 3), "PNG") << i;
    for (int i = 5; i < 8; ++i) EXPECT_FALSE(std::filesystem::exists(frame(i))) << i;
    EXPECT_NE(said.find("3 frames of an earlier, longer capture"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::exists(run + "/rel.wav"));
    EXPECT_EQ(testing_support::readFile(run + "/rel.part.wav"), "keep");
    EXPECT_EQ(testing_support::readFile(show.file("rel.wav")), "keep");
    EXPECT_FALSE(std::filesystem::exists(show.file("rel-000000.png")));
}

// A script that is no regular file ends the program at once, saying which and why: never a wait
// on a FIFO nor an endless read of a device.
TEST(Program, AScriptThatIsNoRegularFileEndsAtOnceSayingWhy) {
    ShowRunner show;
    ASSERT_EQ(mkfifo(show.file("pipe.xml").c_str(), 0600), 0);
    const struct {
        std::string options;
        int status;
        std::string says;
    } cases[] = {
        {"--check /dev/zero", 1, "/dev/zero:1: error: cannot open the script: it is not a regular file"},
        {"--check pipe.xml", 1, "pipe.xml:1: error: cannot open the script: it is not a regular file"},
        {"--script /dev/zero", 255, "zero: is not a regular file"},
        {"--script pipe.xml", 255, "pipe.xml: is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::string out;
        EXPECT_EQ(show.run(c.options, &out), c.status) << show.errors();
        EXPECT_NE((out + show.errors()).find(c.says), std::string::npos) << out << show.errors();
    }
    ASSERT_EQ(std::remove(show.file("demotest.xml").c_str()), 0);
    ASSERT_EQ(mkfifo(show.file("demotest.xml").c_str(), 0600), 0);
    EXPECT_EQ(show.run(""), 255);
    EXPECT_NE(show.errors().find("demotest.xml: is not a regular file"), std::string::npos) << show.errors();
}

// `lumo --check` on a show that reaches out of its folder: each such name is an error at its line.
TEST(Program, CheckReportsNamesOutsideTheShowsFolder) {
    ShowRunner show;
    testing_support::HostileShow hostile;
    const std::string before = hostile.outside();
    std::string out;
    EXPECT_EQ(show.run("--check '" + hostile.script + "'", &out), 1) << show.errors();
    for (int line : hostile.outsideLines) {
        const std::string at = hostile.script + ":" + std::to_string(line) + ": error: ";
        const size_t found = out.find(at);
        ASSERT_NE(found, std::string::npos) << at << "\n" << out;
        const std::string said = out.substr(found, out.find('\n', found) - found);
        EXPECT_NE(said.find("outside the show's folder"), std::string::npos) << said;
    }
    EXPECT_EQ(hostile.outside(), before);
}

// A show folder without the program's own data (the loading picture, the font) takes the copies
// installed beside the program: no dialog, and the greetings are drawn.
TEST(Program, AShowWithoutTheProgramsDataUsesTheInstalledCopies) {
    namespace fs = std::filesystem;
    ShowRunner program;   // the staged program with its data
    testing_support::ScratchDir folder;
    for (const auto& entry : fs::directory_iterator(DEMO_STAGE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name == "lumo" || name.rfind("libzylEngineFW", 0) == 0 || name == "Data" || name == "escena") continue;
        fs::copy(entry.path(), folder.file(name), fs::copy_options::recursive);
    }
    ASSERT_FALSE(fs::exists(folder.file("Data/font.jpg")));
    program.start({"--windowed", "--lang", "en", "--start", "61.5", "--script", folder.file("demotest.xml")});
    const unsigned long window = program.findWindow(kTitle, 60);
    ASSERT_NE(window, 0u) << program.errors();
    // The greetings typed in the font below the break's card (dark there without the font).
    EXPECT_TRUE(waitFor([&] { return program.warmShare(window, 0, 390, 400, 50) > 0.03; })) << program.errors();
    program.save(window, "program_data");
    program.tap(window, XK_Escape);
    EXPECT_EQ(program.wait(30), 0) << program.errors();
    for (const char* complaint : {"FontSystem Error", "Z2D Scene File Not Founde", "scene file", "font image"})
        EXPECT_EQ(program.errors().find(complaint), std::string::npos) << complaint << "\n" << program.errors();
}

}  // namespace
