// The author mode of the real program: the title says so, the transport keys move the music
// time, a saved change shows at once at the same time, and a broken save leaves the show going.
// The script is 2D only: a green skin from 1.5 s on, over black.
#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>

#include "ShowRunner.h"

namespace {

std::string authorScript(const char* colour) {
    return std::string("<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO name=\"Lumo\" starttime=\"0\" mp3=\"1\" "
                       "music=\"music/lumo.ogg\" loadactions=\"1\" interactive=\"1\">\n"
                       "<FX type=\"2d\" class=\"skin\" name=\"mark\" start=\"1.5\" end=\"900\" fadein=\"1\" fadeout=\"1\" "
                       "maxalpha=\"1\"/>\n</engineDEMO>\n<engine2D>\n"
                       "<object name=\"mark\" class=\"skin\" z=\"20\" blendfunc=\"3\"><color ") +
           colour + "/></object>\n</engine2D>\n</demoproject>\n";
}

TEST(AuthorMode, SeekPauseLiveReloadAndABrokenSave) {
    ShowRunner show;
    testing_support::writeFile(show.file("demotest.xml"), authorScript("r=\"0\" g=\"1\" b=\"0\""));
    show.start({"--author", "--windowed", "--lang", "en"});
    const unsigned long window = show.findWindow("Lumo - author mode", 60);
    ASSERT_NE(window, 0u) << show.errors();
    // Right of the middle: clear of the heads-up display and the timeline strip.
    auto colour = [&] { return show.meanColour(window, 560, 250, 150, 100); };

    show.tap(window, XK_space);  // paused near the start, before the mark
    ASSERT_TRUE(waitFor([&] { return colour()[1] < 30; }, 30)) << show.errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_LT(colour()[1], 30) << "the music time ran on while paused";

    show.tap(window, XK_Right);
    show.tap(window, XK_Right);  // two seconds on: past the mark's start
    const bool reached = waitFor([&] { return colour()[1] > 200; }, 30);
    show.save(window, "author_seek");
    ASSERT_TRUE(reached) << "seeking did not reach 1.5 s\n" << show.errors();

    // A save that changes the mark's colour shows within a second, at the same (paused) time.
    testing_support::writeFile(show.file("demotest.xml"), authorScript("r=\"0\" g=\"0\" b=\"1\""));
    ASSERT_TRUE(waitFor([&] { return colour()[2] > 200 && colour()[1] < 30; }, 10)) << show.errors();
    show.save(window, "author_reload");

    // A save that no longer parses: the error is told with its line, and the picture stays.
    testing_support::writeFile(show.file("demotest.xml"), "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO>\n");
    ASSERT_TRUE(waitFor([&] { return show.errors().find("demotest.xml:") != std::string::npos &&
                                     show.errors().find("error") != std::string::npos; }, 10))
        << show.errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_GT(colour()[2], 200);
    EXPECT_TRUE(show.running());

    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

// The scene engine's summary of each read of the script (the show is interactive): what comes
// before " read from", one line a read.
std::vector<std::string> sceneSummaries(const ShowRunner& show) {
    std::istringstream out(testing_support::readFile(show.file("stdout.txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);)
        if (line.rfind("zylEngineFW: ", 0) == 0) lines.push_back(line.substr(0, line.find(" read from")));
    return lines;
}

// Writes the file in place as many editors save: emptied, then written in two parts.
void saveInPlace(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const size_t half = bytes.size() / 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(write(fd, bytes.data(), half), ssize_t(half));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(write(fd, bytes.data() + half, bytes.size() - half), ssize_t(bytes.size() - half));
    close(fd);
}

// The shipped show saved in place ten times a second while it plays in author mode: it never
// ends, every read keeps all its 3D scenes, and once the saves stop the last one is read.
TEST(AuthorMode, SavingInPlaceTenTimesASecondKeepsTheShowAndItsScenes) {
    ShowRunner show;
    const std::string script = testing_support::readFile(show.file("demotest.xml"));
    show.start({"--author", "--windowed", "--lang", "en", "--start", "5"});
    const unsigned long window = show.findWindow("Lumo - author mode", 60);
    ASSERT_NE(window, 0u) << show.errors();
    ASSERT_TRUE(waitFor([&] { return sceneSummaries(show).size() == 1; }, 60)) << show.errors();
    const auto lit = [&] { return show.brightness(window, 200, 100, 400, 300) > 20; };
    ASSERT_TRUE(waitFor(lit, 60)) << show.errors();
    show.tap(window, XK_space);   // paused: the picture holds one time through the reloads
    ASSERT_TRUE(waitFor([&] { return show.errors().find("paused at") != std::string::npos; }, 30)) << show.errors();

    for (int i = 0; i < 60 && show.running(); ++i) {
        saveInPlace(show.file("demotest.xml"), script + "<!-- save " + std::to_string(i) + " -->\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    // The last word about the script is that it was read again.
    const auto settled = [&] {
        const std::string said = show.errors();
        const size_t read = said.rfind("read again at"), kept = said.rfind("the show goes on as it was");
        return read != std::string::npos && (kept == std::string::npos || read > kept);
    };
    EXPECT_TRUE(waitFor(settled, 30)) << show.errors();
    ASSERT_TRUE(show.running()) << show.errors();
    EXPECT_EQ(show.errors().find("CORRUPT"), std::string::npos) << show.errors();
    EXPECT_EQ(show.errors().find("no 3D scenes"), std::string::npos) << show.errors();
    const std::vector<std::string> reads = sceneSummaries(show);
    EXPECT_GT(reads.size(), 1u);
    for (const std::string& read : reads) EXPECT_EQ(read, reads[0]);
    EXPECT_TRUE(waitFor(lit, 30)) << show.errors();
    size_t kept = 0;
    const std::string said = show.errors(), keptText = "goes on as it was";
    for (size_t at = said.find(keptText); at != std::string::npos; at = said.find(keptText, at + 1)) ++kept;
    std::printf("60 saves in place: %zu reads loaded, %zu found a save in progress and kept the show\n",
                reads.size() - 1, kept);
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

}  // namespace

namespace {

// A clean script of a box scene and a dark skin; `more` goes at the timeline's end.
std::string panelScript(const char* more) {
    return std::string("<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO name=\"Lumo\" starttime=\"0\" mp3=\"1\" "
                       "music=\"music/lumo.ogg\" loadactions=\"1\">\n"
                       "<FX type=\"3d\" name=\"room\" start=\"0\" end=\"0.1\"/>\n"
                       "<FX type=\"2d\" class=\"skin\" name=\"mark\" start=\"1.5\" end=\"900\" fadein=\"1\" "
                       "fadeout=\"1\" maxalpha=\"1\"/>\n") +
           more +
           "</engineDEMO>\n<engine2D>\n<object name=\"mark\" class=\"skin\" z=\"20\" blendfunc=\"3\" fadein=\"1\" "
           "fadeout=\"1\"><color r=\"0\" g=\"0\" b=\"0.5\"/></object>\n</engine2D>\n<engine3D>\n<scene name=\"room\">"
           "<object kind=\"box\" name=\"b\" size=\"0.1\"/><camera name=\"eye\" path=\"fixed\" pos=\"0 0 5\"/></scene>\n"
           "</engine3D>\n</demoproject>\n";
}

// The checker's problems on the real program's screen: a clean script shows no panel; a save
// that puts an entry before the one above it shows the warning above the timeline strip (in the
// font's amber, tinted) and says so on standard error; F3 hides the panel and shows it again.
TEST(AuthorMode, TheProblemPanelShowsAnEntryOutOfOrder) {
    ShowRunner show;
    testing_support::writeFile(show.file("demotest.xml"), panelScript(""));
    show.start({"--author", "--windowed", "--lang", "en"});
    const unsigned long window = show.findWindow("Lumo - author mode", 60);
    ASSERT_NE(window, 0u) << show.errors();
    // The panel's lowest row (the warning's last): from 538 to 554 down the window, above the strip.
    auto yellow = [&] { return show.warmShare(window, 6, 538, 400, 16); };
    show.tap(window, XK_space);   // paused: the picture under the panel stands
    ASSERT_TRUE(waitFor([&] { return yellow() < 0.01; }, 30)) << show.errors();

    testing_support::writeFile(show.file("demotest.xml"),
                               panelScript("<FX type=\"3d\" name=\"eye\" start=\"0.05\" end=\"0.2\"/>\n"));
    const bool shown = waitFor([&] { return yellow() > 0.05; }, 15);
    show.save(window, "author_problems");
    ASSERT_TRUE(shown) << show.errors();
    EXPECT_NE(show.errors().find("0 errors, 1 warning"), std::string::npos) << show.errors();

    show.tap(window, XK_F3);
    EXPECT_TRUE(waitFor([&] { return yellow() < 0.01; }, 10)) << "F3 did not hide the panel";
    show.tap(window, XK_F3);
    EXPECT_TRUE(waitFor([&] { return yellow() > 0.05; }, 10)) << "F3 did not show the panel again";
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

}  // namespace
