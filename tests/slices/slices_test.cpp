// The real program cut in slices: `--part K/N` captures joined by `--join` against the capture
// drawn in one process, on the shipped show (a glow and a fountain), on a module show and with a
// scene's speed on a track; and
// scripts/capture-farm.sh on local processes and on a one-node Slurm cluster started here.
#include <gtest/gtest.h>
#include <sys/wait.h>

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
        testing_support::copyStagedShow(dir_.path());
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

// A show for a row of the table: the shipped script, or a copy of it changed by `edit`.
using ScriptEdit = void (*)(std::string& script);

// The shipped script on its module (its time counts orders), with `events` as its timeline.
void onTheModule(std::string& script, const char* events) {
    script.replace(script.find("mp3=\"1\""), 7, "it=\"1\"");
    script.replace(script.find("music=\"music/lumo.ogg\""), 22, "music=\"music/lumo.mod\"");
    const size_t open = script.find('>', script.find("<engineDEMO")) + 1;
    script.replace(open, script.find("</engineDEMO>") - open, events);
}
void moduleShow(std::string& script) { onTheModule(script, R"(<FX type="3d" name="TEST004" start="0" end="0.1"/>)"); }
void moduleShowUnderGlow(std::string& script) {
    onTheModule(script, R"(<FX type="3d" name="TEST004" start="0" end="0.1"/>
<FX type="2d" class="glow" name="glow" start="0" end="0.1" blur="0.5" strenght="0.85"/>)");
}

// The fountain under a glow switched on at 0.5 s, off at 1.5 s and on again at 3.2 s: off, the
// glow keeps its last picture, and shows it again when switched back on.
void glowOffAndOnAgain(std::string& script) {
    const size_t open = script.find('>', script.find("<engineDEMO")) + 1;
    script.replace(open, script.find("</engineDEMO>") - open, R"(<FX type="3d" name="TEST004" start="0" end="0.1"/>
<FX type="2d" class="glow" name="glow" start="0.5" end="0.6" blur="0.5" strenght="0.85"/>
<FX type="2d" class="glow" name="glow" start="1.5" end="1.6"/>
<FX type="2d" class="glow" name="glow" start="3.2" end="3.3"/>)");
}

// The fountain's scene speeding up from 1 to 4 times over 30-34 s (rows 480-544 at 120 bpm and 8
// rows a beat), slower before: a slice's jump must add the speed up as the run does.
void sceneSpeedTrack(std::string& script) {
    script.replace(script.find("</demoproject>"), 14, R"(<tracks bpm="120" rowsPerBeat="8">
  <track name="scene:TEST004.speed"><key row="0" value="0.5" interpolation="0"/>
    <key row="480" value="1" interpolation="1"/><key row="544" value="4" interpolation="0"/></track>
</tracks>
</demoproject>)");
}

// A shader layer that shows its iFrame (red: the count's low byte, green: the next), started at
// 0.3 s over the shipped script's objects.
const char* const kCountingShader =
    "void mainImage(out vec4 c, in vec2 f) {\n"
    "    c = vec4(float(iFrame % 256) / 255.0, float((iFrame / 256) % 256) / 255.0, 0.0, 1.0);\n}\n";
void shaderCountingFrames(std::string& script) {
    const size_t open = script.find('>', script.find("<engineDEMO")) + 1;
    script.replace(open, script.find("</engineDEMO>") - open,
                   R"(<FX type="2d" class="shader" name="count" start="0.3" end="900" fadein="1" fadeout="1" blendfunc="0" maxalpha="1.0"/>)");
    script.replace(script.find("</engine2D>"), 11,
                   R"(<object name="count" class="shader" file="fx/count.frag" z="20" fadein="1" fadeout="1"/>
</engine2D>)");
}

struct SliceCase {
    const char* name;
    ScriptEdit edit;   // nullptr: the shipped show as it is
    const char* options;
    int frames;
    // Whether the later slices draw from where the whole capture starts: a layer's picture that
    // remembers more than its fade (or may come back on) does not let them start later.
    bool fromTheWholeStart;
};

// The shipped show's 30-34 s: a glow layer from before 30 s, the white flash and the fountain
// from 30.72 s; at its own size too, where a sprite drawn another way than in the run shows a
// level apart. A module show (its time counts orders): a knot. The shipped show with a track
// driving the fountain scene's speed. The module show under a glow on since its start: its
// picture's alpha settles a level apart as it came from above or below, for good. A glow
// switched off and on again within the capture.
const SliceCase kSliceCases[] = {
    {"ShippedShow", nullptr, "--fps 5 --size 160x120 --from 30 --to 34", 20, false},
    {"ShippedShowAtItsOwnSize", nullptr, "--fps 5 --size 800x600 --from 30 --to 34", 20, false},
    {"ModuleShow", moduleShow, "--fps 5 --size 160x120 --from 2 --to 6", 20, false},
    {"SceneSpeedTrack", sceneSpeedTrack, "--fps 5 --size 160x120 --from 30 --to 34", 20, false},
    {"ModuleShowUnderGlowSinceItsStart", moduleShowUnderGlow, "--fps 5 --size 160x120 --from 2 --to 6", 20, true},
    {"GlowOffAndOnAgain", glowOffAndOnAgain, "--fps 5 --size 160x120 --from 1 --to 4", 15, true},
    {"ShaderCountingFrames", shaderCountingFrames, "--fps 5 --size 160x120 --from 2 --to 6", 20, false},
};

class SlicedCapture : public testing::TestWithParam<SliceCase> {};

}  // namespace

// Four slices joined are the capture drawn in one process, frame for frame and sample for
// sample: each slice jumps to its start, where the scene engine's clocks, the events and what
// the layers remember are as the run left them.
TEST_P(SlicedCapture, FourSlicesJoinedAreTheCaptureInOneProcess) {
    const SliceCase& c = GetParam();
    ShowCopy show;
    fs::create_directories(show.file("fx"));
    testing_support::writeFile(show.file("fx/count.frag"), kCountingShader);
    std::string options = c.options;
    if (c.edit) {
        std::string script = testing_support::readFile(show.file("demotest.xml"));
        c.edit(script);
        testing_support::writeFile(show.file("edited.xml"), script);
        options = "--script edited.xml " + options;
    }
    Media whole, joined;
    show.captureBothWays(options, whole, joined);
    ASSERT_EQ(whole.frames, c.frames);
    ASSERT_EQ(joined.frames, c.frames);
    EXPECT_TRUE(joined.samples == whole.samples) << joined.samples.size() << " samples, not " << whole.samples.size();
    ASSERT_EQ(joined.frameHashes.size(), whole.frameHashes.size());
    for (size_t i = 0; i < whole.frameHashes.size(); ++i)
        EXPECT_EQ(joined.frameHashes[i], whole.frameHashes[i]) << "frame " << i;
    const std::string said = testing_support::readFile(show.file("s4.txt"));
    EXPECT_EQ(said.find("where the whole capture starts") != std::string::npos, c.fromTheWholeStart) << said;
}

INSTANTIATE_TEST_SUITE_P(Shows, SlicedCapture, testing::ValuesIn(kSliceCases),
                         [](const testing::TestParamInfo<SliceCase>& row) { return std::string(row.param.name); });

// A capture that starts later counts a shader layer's iFrame as a capture from the start does
// (from the frame the layer started on), without drawing the frames between.
TEST(Slices, ACaptureFromATimeCountsIFrameAsOneFromTheStart) {
    ShowCopy show;
    fs::create_directories(show.file("fx"));
    testing_support::writeFile(show.file("fx/count.frag"), kCountingShader);
    std::string script = testing_support::readFile(show.file("demotest.xml"));
    shaderCountingFrames(script);
    testing_support::writeFile(show.file("edited.xml"), script);
    const std::string lumo = "./lumo --lang en --script edited.xml --fps 5 --size 160x120 --to 3 ";
    ASSERT_EQ(show.run(lumo + "--from 0 --capture start.mkv 2> start.txt"), 0) << testing_support::readFile(show.file("start.txt"));
    ASSERT_EQ(show.run(lumo + "--from 2 --capture later.mkv 2> later.txt"), 0) << testing_support::readFile(show.file("later.txt"));
    const Media start = readMedia(show.file("start.mkv")), later = readMedia(show.file("later.mkv"));
    ASSERT_EQ(start.frames, 15);
    ASSERT_EQ(later.frames, 5);
    EXPECT_NE(start.frameHashes[10], start.frameHashes[11]) << "the count does not show";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(later.frameHashes[size_t(i)], start.frameHashes[size_t(10 + i)]) << "frame " << 10 + i;
    EXPECT_NE(testing_support::readFile(show.file("later.txt")).find("; 5 earlier frames drawn first"), std::string::npos)
        << testing_support::readFile(show.file("later.txt"));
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

// Slices of two shows whose scripts share a name (here the script changed between the slices)
// are not joined: the tag names the script's content, not only its name.
TEST(Slices, SlicesOfAnotherShowUnderTheSameScriptNameAreRefused) {
    ShowCopy show;
    std::string script = testing_support::readFile(show.file("demotest.xml"));
    testing_support::writeFile(show.file("edited.xml"), script);
    const std::string lumo = "./lumo --lang en --script edited.xml --fps 5 --size 160x120 --from 1 --to 2 ";
    ASSERT_EQ(show.run(lumo + "--part 1/2 --capture s1.mkv 2> s1.txt"), 0) << testing_support::readFile(show.file("s1.txt"));
    testing_support::writeFile(show.file("edited.xml"), script + "\n");   // another show, if only by a line
    ASSERT_EQ(show.run(lumo + "--part 2/2 --capture s2.mkv 2> s2.txt"), 0) << testing_support::readFile(show.file("s2.txt"));
    EXPECT_NE(show.run("./lumo --join joined.mkv s1.mkv s2.mkv 2> join.txt"), 0);
    const std::string said = testing_support::readFile(show.file("join.txt"));
    EXPECT_NE(said.find("a slice of another capture than"), std::string::npos) << said;
    EXPECT_NE(said.find("show edited.xml #"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(show.file("joined.mkv")));
}
