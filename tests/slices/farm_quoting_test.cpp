// scripts/capture-farm.sh with hostile names: a show's folder, --out, --lumo and the capture's
// options holding spaces, quotes, $(…), backquotes, ';' and newlines reach the program as they
// were given, on local processes and on a one-node Slurm cluster, and run nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A stand-in for the program: a slice writes its arguments, each in <>, to its --capture file;
// a join writes the slices one after another to its output.
const char kFakeLumo[] = R"(#!/usr/bin/env bash
if [ "$1" = --join ]; then out="$2"; shift 2; cat "$@" > "$out"; exit; fi
for ((i = 1; i < $#; i++)); do [ "${!i}" = --capture ] && { j=$((i + 1)); target="${!j}"; }; done
printf '<%s>' "$@" > "$target"
)";

// Every command in these names makes a file called PWNED where it runs.
struct Names {
    const char* folder;
    const char* lumo;
    const char* out;
    const char* lastOption;
};
const Names kCases[] = {
    {"plain", "lumo", "out.mkv", "31"},
    {"a folder with spaces", "my lumo", "the out.mkv", "31"},
    {"a$(touch PWNED)b", "l$(touch PWNED)", "o$(touch PWNED).mkv", "31$(touch PWNED)"},
    {"q\"uo'te`touch PWNED`", "l\"'`touch PWNED`", "o\"'.mkv", "31\"'`touch PWNED`"},
    {"semi;touch PWNED;x", "l;touch PWNED", "o;touch PWNED;.mkv", "31; touch PWNED"},
    {"new\nline\ntouch PWNED", "l\ntouch PWNED", "o\ntouch PWNED\n.mkv", "31\ntouch PWNED"},
};

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Whether anything made a file called PWNED anywhere in `folder`.
bool anythingRan(const std::string& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename() == "PWNED") return true;
    return false;
}

int runIn(const std::string& folder, const std::string& command) {
    const int status = std::system(("cd " + quoted(folder) + " && " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the joined file holds when every slice got the arguments as given.
std::string expectedJoin(const std::string& showFolder, const Names& n) {
    std::string all;
    for (int k = 1; k <= 2; ++k) {
        const std::string slice = showFolder + "/" + n.out + ".slices/part-" + std::to_string(k) + ".mkv";
        all += "<--fps><5><--to><" + std::string(n.lastOption) + "><--part><" + std::to_string(k) + "/2><--capture><" +
               slice + ">";
    }
    return all;
}

// Makes the show's folder with the stand-in inside; the farm's command line for it, `how` among
// the farm's own options.
std::string prepare(const testing_support::ScratchDir& scratch, const Names& n, const std::string& how,
                    std::string& showFolder) {
    showFolder = scratch.file(n.folder);
    fs::create_directories(showFolder);
    const std::string lumo = showFolder + "/" + n.lumo;
    testing_support::writeFile(lumo, kFakeLumo);
    ::chmod(lumo.c_str(), 0755);
    return "bash " DEMO_SOURCE_DIR "/scripts/capture-farm.sh --parts 2 --lumo " + quoted("./" + std::string(n.lumo)) +
           " --out " + quoted(n.out) + how + " -- --fps 5 --to " + quoted(n.lastOption);
}

TEST(FarmScript, HostileNamesStayDataOnLocalProcesses) {
    for (const Names& n : kCases) {
        SCOPED_TRACE(n.folder);
        testing_support::ScratchDir scratch;
        std::string show;
        const std::string farm = prepare(scratch, n, " --local", show);
        ASSERT_EQ(runIn(show, farm + " > ../farm.txt 2>&1"), 0) << testing_support::readFile(scratch.file("farm.txt"));
        EXPECT_EQ(testing_support::readFile(show + "/" + n.out), expectedJoin(show, n));
        EXPECT_FALSE(anythingRan(scratch.path())) << "a name was run as a command";
    }
}

// The nastiest names through a one-node Slurm cluster started for the test (skipped where it
// cannot start): the job scripts Slurm copies away hold the values themselves.
TEST(FarmScript, HostileNamesStayDataOnSlurm) {
    testing_support::ScratchDir cluster, scratch;
    const std::string slurm = "bash " DEMO_SOURCE_DIR "/tests/slices/one-node-slurm.sh ";
    struct Stop {
        std::string command;
        ~Stop() { std::system(command.c_str()); }
    } stop{slurm + "stop " + quoted(cluster.path())};
    const int started = runIn(scratch.path(), "timeout 120 " + slurm + "start " + quoted(cluster.path()) + " > cluster.txt 2>&1");
    const std::string why = testing_support::readFile(scratch.file("cluster.txt"));
    if (started == 3) GTEST_SKIP() << why;
    ASSERT_EQ(started, 0) << why;
    for (const Names* n : {&kCases[2], &kCases[5]}) {
        SCOPED_TRACE(n->folder);
        std::string show;
        const std::string farm = prepare(scratch, *n, "", show);
        ASSERT_EQ(runIn(show, "export SLURM_CONF=" + quoted(cluster.path() + "/slurm.conf") +
                                  " FARM_POLL_SECONDS=1; timeout 300 " + farm + " > ../farm.txt 2>&1"),
                  0)
            << testing_support::readFile(scratch.file("farm.txt"));
        EXPECT_NE(testing_support::readFile(scratch.file("farm.txt")).find("job array"), std::string::npos);
        EXPECT_EQ(testing_support::readFile(show + "/" + n->out), expectedJoin(show, *n));
        EXPECT_FALSE(anythingRan(scratch.path())) << "a name was run as a command";
    }
}

}  // namespace
