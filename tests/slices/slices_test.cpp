// The real program cut in slices: `--part K/N` captures joined by `--join` against the capture
// drawn in one process, on the shipped show (a glow and a fountain) and on a module show; and
// scripts/capture-farm.sh on local processes and on a one-node Slurm cluster started here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../capture/MediaReader.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using capture_test::Media;
using capture_test::readMedia;

namespace {

// A copy of the staged show; the program runs in it without a display.
class ShowCopy {
public:
    ShowCopy() {
        for (const auto& entry : fs::recursive_directory_iterator(DEMO_STAGE_DIR)) {
            const fs::path to = fs::path(dir_.path()) / fs::relative(entry.path(), DEMO_STAGE_DIR);
            if (entry.is_directory())
                fs::create_directories(to);
            else
                fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
        }
    }
    std::string file(const std::string& name) const { return dir_.file(name); }
    const std::string& folder() const { return dir_.path(); }

    // Runs a shell command in the show's folder, without a display; its status.
    int run(const std::string& command) const {
        const int status = std::system(("cd '" + dir_.path() + "' && export DEMO_DIALOGS=stderr SDL_AUDIODRIVER=dummy; " +
                                        "unset DISPLAY; " + command)
                                           .c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The capture `options` in one process and in four slices (two at a time) joined into .mkv:
    // both read back.
    void captureBothWays(const std::string& options, Media& whole, Media& joined) const {
        const std::string lumo = "./lumo --lang en " + options;
        std::string slices = "(";
        for (int k = 1; k <= 4; ++k)
            slices += lumo + " --part " + std::to_string(k) + "/4 --capture s" + std::to_string(k) + ".mkv 2> s" +
                      std::to_string(k) + ".txt" + (k % 2 ? " & " : "; wait; ");
        ASSERT_EQ(run(slices + ")"), 0) << testing_support::readFile(file("s1.txt"));
        ASSERT_EQ(run(lumo + " --capture whole.mkv 2> whole.txt"), 0) << testing_support::readFile(file("whole.txt"));
        ASSERT_EQ(run("./lumo --join joined.mkv s3.mkv s1.mkv s2.mkv s4.mkv 2> join.txt"), 0)
            << testing_support::readFile(file("join.txt"));
        whole = readMedia(file("whole.mkv"));
        joined = readMedia(file("joined.mkv"));
        ASSERT_EQ(whole.error, "");
        ASSERT_EQ(joined.error, "");
    }

private:
    testing_support::ScratchDir dir_;
};

// How many frames of two captures differ.
int framesDiffering(const Media& a, const Media& b) {
    int differing = 0;
    for (size_t i = 0; i < a.frameHashes.size() && i < b.frameHashes.size(); ++i)
        differing += a.frameHashes[i] != b.frameHashes[i];
    return differing;
}

// The worst frame of two captures: its mean difference (levels) and its share of values more
// than 2 levels apart.
struct Worst {
    double mean = 0, farShare = 0;
};
Worst worstFrame(const Media& a, const Media& b) {
    Worst w;
    for (size_t i = 0; i < a.pictures.size() && i < b.pictures.size(); ++i) {
        double sum = 0;
        long far = 0;
        for (size_t v = 0; v < a.pictures[i].size(); ++v) {
            const int d = std::abs(int(a.pictures[i][v]) - int(b.pictures[i][v]));
            sum += d;
            far += d > 2;
        }
        const double n = double(std::max<size_t>(1, a.pictures[i].size()));
        w.mean = std::max(w.mean, sum / n);
        w.farShare = std::max(w.farShare, double(far) / n);
    }
    return w;
}

// The first slice is drawn as the whole is, frame for frame; the others start after a jump, where
// the 3D clocks and particles (which add up their steps) and the layers' 8-bit residue differ from
// a run's by a little on some pixels, as a capture started at another time does (README, "Split
// capture"). The figures are printed for the report.
void expectAlike(const Media& whole, const Media& joined) {
    ASSERT_EQ(joined.frameHashes.size(), whole.frameHashes.size());
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(joined.frameHashes[i], whole.frameHashes[i]) << "frame " << i;
    const Worst w = worstFrame(whole, joined);
    std::printf("frames differing: %d of %zu; the worst: mean %.3f levels, %.3f%% of values over 2 levels apart\n",
                framesDiffering(whole, joined), whole.frameHashes.size(), w.mean, 100 * w.farShare);
    EXPECT_LT(w.mean, 0.5);
    EXPECT_LT(w.farShare, 0.01);
}

}  // namespace

// The shipped show's 30-34 s: a glow layer from before 30 s, the white flash and the fountain
// from 30.72 s; each slice draws what its layers remember and the second before it first.
TEST(Slices, FourSlicesOfTheShippedShowJoinedAreTheCaptureInOneProcess) {
    ShowCopy show;
    Media whole, joined;
    show.captureBothWays("--fps 5 --size 160x120 --from 30 --to 34", whole, joined);
    ASSERT_EQ(whole.frames, 20);
    ASSERT_EQ(joined.frames, 20);
    EXPECT_TRUE(joined.samples == whole.samples) << joined.samples.size() << " samples, not " << whole.samples.size();
    // The first slice is drawn as the whole is; the others after a jump, where the fountain's
    // particles and the glow's 8-bit residue may differ by a level or two on a few pixels (the
    // difference between captures started at other times; README, "Split capture").
    expectAlike(whole, joined);
}

// A show on a module (its time counts orders): a knot under a glow layer.
TEST(Slices, FourSlicesOfAModuleShowJoinedAreTheCaptureInOneProcess) {
    ShowCopy show;
    std::string script = testing_support::readFile(show.file("demotest.xml"));
    script.replace(script.find("mp3=\"1\""), 7, "it=\"1\"");
    script.replace(script.find("music/lumo.ogg"), 14, "music/lumo.mod");
    const size_t open = script.find('>', script.find("<engineDEMO")) + 1;
    script.replace(open, script.find("</engineDEMO>") - open, R"(
<FX type="3d" name="TEST004" start="0" end="0.1"/>
<FX type="2d" class="glow" name="glow" start="0" end="0.1" blur="0.5" strenght="0.85"/>
)");
    testing_support::writeFile(show.file("module.xml"), script);
    Media whole, joined;
    show.captureBothWays("--script module.xml --fps 5 --size 160x120 --from 2 --to 6", whole, joined);
    ASSERT_EQ(whole.frames, 20);
    EXPECT_TRUE(joined.samples == whole.samples) << joined.samples.size() << " samples, not " << whole.samples.size();
    expectAlike(whole, joined);
}

// The farm script: two slices as local processes, then as a job array and a join on a one-node
// Slurm cluster started for the test (skipped, with the reason, where it cannot start). Both
// give the same file, byte for byte.
TEST(Slices, TheFarmScriptOnSlurmGivesWhatLocalProcessesGive) {
    ShowCopy show;
    const std::string farm = "bash " DEMO_SOURCE_DIR "/scripts/capture-farm.sh --lumo ./lumo --parts 2 ";
    const std::string capture = " -- --lang en --fps 5 --size 160x120 --from 30 --to 31";
    ASSERT_EQ(show.run(farm + "--local --out local.mkv" + capture + " > local.txt 2>&1"), 0)
        << testing_support::readFile(show.file("local.txt"));
    const std::string said = testing_support::readFile(show.file("local.txt"));
    EXPECT_NE(said.find("slice 2/2: "), std::string::npos) << said;
    EXPECT_NE(said.find("joined into " + show.file("local.mkv")), std::string::npos) << said;

    testing_support::ScratchDir cluster;
    const std::string slurm = "bash " DEMO_SOURCE_DIR "/tests/slices/one-node-slurm.sh ";
    struct Stop {
        const ShowCopy& show;
        std::string command;
        ~Stop() { show.run(command); }
    } stop{show, slurm + "stop '" + cluster.path() + "'"};
    const int started = show.run("timeout 120 " + slurm + "start '" + cluster.path() + "' > cluster.txt 2>&1");
    const std::string why = testing_support::readFile(show.file("cluster.txt"));
    if (started == 3) GTEST_SKIP() << why;
    ASSERT_EQ(started, 0) << why;
    ASSERT_EQ(show.run("export SLURM_CONF='" + cluster.path() + "/slurm.conf' FARM_POLL_SECONDS=1; timeout 600 " + farm +
                       "--out slurm.mkv" + capture + " > slurm.txt 2>&1"),
              0)
        << testing_support::readFile(show.file("slurm.txt"));
    EXPECT_NE(testing_support::readFile(show.file("slurm.txt")).find("job array"), std::string::npos);
    EXPECT_TRUE(testing_support::readFile(show.file("slurm.mkv")) == testing_support::readFile(show.file("local.mkv")));
}
