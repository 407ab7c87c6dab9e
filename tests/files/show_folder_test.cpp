// The show's folder as a sandbox: which names a show may read and write, and which files are read
// at all (regular ones within their kind's bound), each case of a table in a folder made here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files/ShowFolder.h"
#include "support/TestSupport.h"

namespace {

using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

// <scratch>/show, entered, beside <scratch>/secret; inside, a file, a folder, links in and out,
// a FIFO, a link to /dev/zero and a sparse file just over the text bound.
class ShowFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        show = dir.file("show");
        ASSERT_EQ(mkdir(show.c_str(), 0700), 0);
        writeFile(dir.file("secret"), "private");
        writeFile(show + "/a.txt", "inside");
        ASSERT_EQ(mkdir((show + "/sub").c_str(), 0700), 0);
        writeFile(show + "/sub/b.txt", "deeper");
        ASSERT_EQ(symlink("sub/b.txt", (show + "/link_in").c_str()), 0);
        ASSERT_EQ(symlink("../secret", (show + "/link_out").c_str()), 0);
        ASSERT_EQ(symlink("..", (show + "/up").c_str()), 0);
        ASSERT_EQ(mkfifo((show + "/pipe").c_str(), 0600), 0);
        ASSERT_EQ(symlink("/dev/zero", (show + "/zero").c_str()), 0);
        const int fd = open((show + "/big").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(files::limitOf(files::Kind::Text).maxBytes) + 1), 0);
        close(fd);
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(chdir(show.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(previous.c_str()), 0); }

    ScratchDir dir;
    std::string show, previous;
};

TEST_F(ShowFolderTest, ATableOfNamesIsReadOrRefusedAsTheRulesSay) {
    const std::string outside = "lies outside the show's folder";
    struct Case {
        std::string name;
        std::string content;   // what is read, when it is
        std::string refusal;   // a part of the error, when it is refused
    } cases[] = {
        {"a.txt", "inside", ""},
        {"sub/../a.txt", "inside", ""},
        {"./sub/b.txt", "deeper", ""},
        {"link_in", "deeper", ""},
        {"up/show/a.txt", "inside", ""},              // out by a link and back in: inside
        {"../secret", "", outside},
        {"sub/../../secret", "", outside},
        {dir.file("secret"), "", outside},            // absolute
        {dir.file("show/a.txt"), "", outside},        // absolute, even pointing inside
        {"link_out", "", outside},
        {"up/secret", "", outside},
        {"up/nothing/there", "", outside},            // a name that does not exist, past a link out
        {"missing.txt", "", "No such file"},
        {"pipe", "", "not a regular file"},
        {"zero", "", outside},                        // a link to /dev/zero leads out
        {"sub", "", "is a folder"},
        {"big", "", "is larger than 1 MB, the limit for a text file"},
        {"", "", "no file named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes, error;
        const bool read = files::readShowFile(c.name, files::Kind::Text, bytes, error);
        EXPECT_EQ(read, c.refusal.empty()) << error;
        if (read) EXPECT_EQ(bytes, c.content);
        else EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        std::string path;
        uint64_t size = 0;
        EXPECT_EQ(files::checkShowFile(c.name, files::Kind::Text, path, size, error), read) << error;
    }
    EXPECT_EQ(readFile(dir.file("secret")), "private");
}

// Devices, FIFOs and folders are refused by what was opened, at once, without reading.
TEST_F(ShowFolderTest, OnlyRegularFilesAreOpenedAndNothingWaitsOnAFifo) {
    for (const char* path : {"pipe", "/dev/zero", "/dev/null", "sub"}) {
        SCOPED_TRACE(path);
        std::string bytes, error;
        EXPECT_FALSE(files::readRegularFile(path, 1 << 20, bytes, error));
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(files::openRegularFile(path, 1 << 20, error), nullptr);
        EXPECT_NE(error.find(path[0] == 's' ? "folder" : "not a regular file"), std::string::npos) << error;
    }
    std::string error;
    std::FILE* f = files::openRegularFile("a.txt", 6, error);
    ASSERT_NE(f, nullptr) << error;
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, f), 6u);
    std::fclose(f);
    EXPECT_EQ(files::openRegularFile("a.txt", 5, error), nullptr);
    EXPECT_EQ(error, "is larger than 5 bytes");
}

TEST_F(ShowFolderTest, AShowWritesOnlyNewOrRegularFilesInsideAndInFoldersThatExist) {
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {
        {"new.z2d", true},       {"a.txt", true},           {"sub/new.z2d", true},   {"../new.z2d", false},
        {"link_out", false},     {"link_in", false},        {"up/new.z2d", false},   {"pipe", false},
        {"sub", false},          {"nofolder/new.z2d", false}, {dir.file("show/x"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const files::Resolved r = files::writableInShowFolder(c.name);
        EXPECT_EQ(r.ok(), c.ok) << r.error;
    }
}

// The checker reads a script from anywhere: the same rules against a folder that is not the
// current directory.
TEST_F(ShowFolderTest, AnotherFolderIsJudgedAsTheCurrentOneIs) {
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_TRUE(files::inFolder("show", "a.txt").ok());
    EXPECT_EQ(files::inFolder("show", "a.txt").path, "show/a.txt");
    EXPECT_TRUE(files::inFolder(show, "link_in").ok());
    EXPECT_FALSE(files::inFolder("show", "../secret").ok());
    EXPECT_FALSE(files::inFolder("show", "link_out").ok());
    EXPECT_FALSE(files::inFolder(show + "/", "up/secret").ok());
    ASSERT_EQ(chdir(show.c_str()), 0);
}

// The program's own data: the show's copy when it has one inside, else the program's.
TEST_F(ShowFolderTest, ProgramDataIsTheShowsOwnCopyElseTheProgramsOwn) {
    const std::string program = files::programFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
    EXPECT_EQ(files::programDataFile("a.txt"), "a.txt");
    EXPECT_EQ(files::programDataFile("Data/font.jpg"), program + "Data/font.jpg");
    EXPECT_EQ(files::programDataFile("link_out"), program + "link_out");   // a copy that leads out is not taken
    EXPECT_EQ(files::programDataFile("pipe"), program + "pipe");
}

// The README's table of bounds is the table here.
TEST(ShowFolderLimits, TheReadmeStatesEveryKindsBound) {
    const std::string readme = readFile(std::string(DEMO_SOURCE_DIR) + "/README.md");
    for (files::Kind kind : {files::Kind::Script, files::Kind::Module, files::Kind::Stream, files::Kind::Picture,
                             files::Kind::Z2D, files::Kind::Model, files::Kind::Font, files::Kind::Text,
                             files::Kind::Tracks}) {
        const files::KindLimit& row = files::limitOf(kind);
        EXPECT_EQ(row.kind, kind);
        const std::string line = std::string("| ") + row.name + " | " +
                                 std::to_string(row.maxBytes / (1024 * 1024)) + " MB |";
        EXPECT_NE(readme.find(line), std::string::npos) << line;
    }
}

}  // namespace
