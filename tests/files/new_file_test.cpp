// The one way files are written: links, FIFOs and folders where a file would go, failures and
// abandoned writes, each against real files in a scratch folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "files/NewFile.h"
#include "support/TestSupport.h"

namespace {

using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// <scratch>/victim beside <scratch>/show, where the file is written.
struct Scene {
    ScratchDir dir;
    std::string show = dir.file("show"), victim = dir.file("victim");
    Scene() {
        mkdir(show.c_str(), 0700);
        writeFile(victim, "the user's own");
    }
};

TEST(NewFile, WhatStandsAtTheTargetOrAnOldTemporaryNameDecides) {
    struct Case {
        const char* name;
        void (*prepare)(const Scene&);
        bool written;                 // the new bytes are under the target's name
        const char* refusal;          // a part of the error, when refused
        std::vector<std::string> left;   // the show folder's names afterwards
    } cases[] = {
        {"nothing there", [](const Scene&) {}, true, "", {"keys.rocket"}},
        {"an old file", [](const Scene& s) { writeFile(s.show + "/keys.rocket", "old"); }, true, "", {"keys.rocket"}},
        {"a link at the old fixed temporary's name",
         [](const Scene& s) { symlink(s.victim.c_str(), (s.show + "/keys.rocket.saving").c_str()); }, true, "",
         {"keys.rocket", "keys.rocket.saving"}},
        {"a link at the target", [](const Scene& s) { symlink(s.victim.c_str(), (s.show + "/keys.rocket").c_str()); },
         false, "keys.rocket: is a symbolic link", {"keys.rocket"}},
        {"a dangling link at the target",
         [](const Scene& s) { symlink((s.victim + "-new").c_str(), (s.show + "/keys.rocket").c_str()); }, false,
         "is a symbolic link", {"keys.rocket"}},
        {"a FIFO at the target", [](const Scene& s) { mkfifo((s.show + "/keys.rocket").c_str(), 0600); }, false,
         "keys.rocket: is a FIFO", {"keys.rocket"}},
        {"a folder at the target", [](const Scene& s) { mkdir((s.show + "/keys.rocket").c_str(), 0700); }, false,
         "keys.rocket: is a folder", {"keys.rocket"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        c.prepare(s);
        std::string error;
        const bool ok = files::writeNewFile(s.show + "/keys.rocket", std::string("new keys"), error);
        EXPECT_EQ(ok, c.written) << error;
        if (c.written) {
            EXPECT_EQ(readFile(s.show + "/keys.rocket"), "new keys");
        } else {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
        EXPECT_EQ(readFile(s.victim), "the user's own");
        EXPECT_EQ(namesIn(s.show), c.left);   // no temporary survives
        struct stat st {};
        if (std::string(c.name).find("link") != std::string::npos && !c.written) {
            EXPECT_TRUE(lstat((s.show + "/keys.rocket").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
        }
    }
}

// A write that fails (the file-size limit reached: a real EFBIG from the kernel) and a write
// abandoned leave the old file whole and no temporary, in a child that takes the limit.
TEST(NewFile, AFailedOrAbandonedWriteKeepsTheOldFile) {
    Scene s;
    const std::string target = s.show + "/picture.png";
    writeFile(target, "old picture");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool wrote = files::writeNewFile(target, std::string(4096, 'x'), error);
        _exit(!wrote && error.find("picture.png: cannot be written") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(target), "old picture");
    EXPECT_EQ(namesIn(s.show), std::vector<std::string>{"picture.png"});
    {
        files::NewFile file;
        std::string error;
        ASSERT_TRUE(file.create(target, error)) << error;
        ASSERT_TRUE(file.write("half", 4, error));
        EXPECT_EQ(namesIn(s.show).size(), 2u);
    }
    EXPECT_EQ(readFile(target), "old picture");
    EXPECT_EQ(namesIn(s.show), std::vector<std::string>{"picture.png"});
}

// Never replacing: a taken name, a link at the name, then a free one, with one temporary.
TEST(NewFile, ANameNeverReplacedIsTakenOnlyWhereFree) {
    Scene s;
    writeFile(s.show + "/shot.png", "first");
    symlink(s.victim.c_str(), (s.show + "/shot_2.png").c_str());
    files::NewFile file;
    std::string error;
    ASSERT_TRUE(file.create(s.show + "/shot.png", error)) << error;
    ASSERT_TRUE(file.write("second", 6, error));
    bool taken = false;
    EXPECT_FALSE(file.commitNew("shot.png", taken, error));
    EXPECT_TRUE(taken);
    EXPECT_FALSE(file.commitNew("shot_2.png", taken, error));
    EXPECT_TRUE(taken);
    EXPECT_TRUE(file.commitNew("shot_3.png", taken, error)) << error;
    EXPECT_EQ(readFile(s.show + "/shot.png"), "first");
    EXPECT_EQ(readFile(s.show + "/shot_3.png"), "second");
    EXPECT_EQ(readFile(s.victim), "the user's own");
    EXPECT_EQ(namesIn(s.show), (std::vector<std::string>{"shot.png", "shot_2.png", "shot_3.png"}));
}

// Names no file can have are refused with a line; the longest a file can have is written.
TEST(NewFile, NamesAreCheckedBeforeAnythingIsMade) {
    Scene s;
    struct Case {
        std::string target;
        const char* refusal;   // empty: written
    } cases[] = {
        {s.show + "/", "names no file"},
        {s.show + "/" + std::string(256, 'a'), "longer than 255"},
        {s.show + "/missing/keys.rocket", "the folder cannot be opened"},
        {s.show + "/" + std::string(255, 'b'), ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool ok = files::writeNewFile(c.target, std::string("x"), error);
        EXPECT_EQ(ok, c.refusal[0] == '\0') << c.target.size() << " " << error;
        if (!ok) {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
    EXPECT_EQ(namesIn(s.show), std::vector<std::string>{std::string(255, 'b')});
}

}  // namespace
