// lumo --new: a starter show that checks clean and plays at once, made by the real program from
// what is staged beside it; a folder that is there and not empty is refused.
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ShowRunner.h"

namespace {

// Share (0-1) of the picture's pixels that are not black.
double litShare(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
    size_t lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) lit += rgb[i] + rgb[i + 1] + rgb[i + 2] > 30;
    return double(lit) / double(rgb.size() / 3);
}

TEST(NewShow, ChecksCleanAndPlaysAtOnce) {
    ShowRunner show;
    std::string out;
    ASSERT_EQ(show.run("--new tmp/x", &out), 0) << show.errors();
    EXPECT_NE(out.find("lumo --script tmp/x/demotest.xml"), std::string::npos) << out;

    // Clean: standard output ends with one line naming the script and the files checked, after
    // only the notes of the model's size; nothing on standard error.
    EXPECT_EQ(show.run("--check --script tmp/x/demotest.xml", &out), 0) << out << show.errors();
    const std::string last = lastLine(out);
    EXPECT_EQ(last.rfind("tmp/x/demotest.xml: no problems, ", 0), 0u) << out;
    EXPECT_NE(last.find(" files checked\n"), std::string::npos) << out;
    EXPECT_TRUE(onlyNotesBefore(out, "tmp/x/demotest.xml:")) << out;
    EXPECT_NE(out.find("tmp/x/demotest.xml:"), out.rfind("tmp/x/demotest.xml:")) << "a note of the model's size: " << out;
    EXPECT_EQ(show.errors(), "");

    // Frames at 0, 0.5, 1 and 1.5 s: the knot, and the title fading in over it.
    const int status = std::system(("cd '" + show.folder() + "' && env -u DISPLAY DEMO_DIALOGS=stderr ./lumo --lang en "
                                    "--script tmp/x/demotest.xml --capture a.png --fps 2 --to 2 > /dev/null 2> capture.txt")
                                       .c_str());
    const std::string said = testing_support::readFile(show.file("capture.txt"));
    ASSERT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find("4 frames written"), std::string::npos) << said;
    EXPECT_GT(litShare(show.file("a-000000.png")), 0.02) << said;
    EXPECT_GT(litShare(show.file("a-000003.png")), 0.05) << said;
}

TEST(NewShow, RefusesAFolderInUse) {
    ShowRunner show;
    testing_support::writeFile(show.file("notes.txt"), "mine");
    std::string out;
    // The show's own folder, one of its folders, a file and a path too long to look at: each
    // one line that says why, status 2.
    const std::string inUse = "is there and is not an empty folder";
    const struct {
        std::string dir, why;
    } cases[] = {{".", inUse}, {"notes.txt", inUse}, {"music", inUse}, {std::string(5000, 'd'), "the path is too long"}};
    for (const auto& c : cases) {
        EXPECT_EQ(show.run("--new " + c.dir, &out), 2) << c.dir;
        const std::string said = show.errors();
        EXPECT_NE(said.find(c.dir), std::string::npos) << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(testing_support::readFile(show.file("notes.txt")), "mine");
    // An empty folder is taken.
    ASSERT_EQ(mkdir(show.file("empty").c_str(), 0755), 0);
    EXPECT_EQ(show.run("--new empty/", &out), 0) << show.errors();
    EXPECT_NE(testing_support::readFile(show.file("empty/demotest.xml")).find("<demoproject>"), std::string::npos);
}

// A starter file missing beside the program: said by name, status 1, nothing made.
TEST(NewShow, LeavesNothingWhenTheProgramLacksAStarterFile) {
    ShowRunner show;
    std::remove(show.file("starter/title.z2d").c_str());
    EXPECT_EQ(show.run("--new fresh"), 1);
    EXPECT_NE(show.errors().find("starter/title.z2d"), std::string::npos) << show.errors();
    struct stat st {};
    EXPECT_NE(stat(show.file("fresh").c_str(), &st), 0);
    const int leftovers = std::system(("ls -d '" + show.folder() + "'/fresh* > /dev/null 2>&1").c_str());
    EXPECT_NE(WEXITSTATUS(leftovers), 0) << "a half-made folder was left behind";
}

}  // namespace
