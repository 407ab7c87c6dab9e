// Shader layers through the real program's capture (no display): the frame at a time is the
// same, bit for bit, whether the capture ran up to it or jumped there — with a layer reading its
// own last output (replayed), a post effect counting its frames, and iTime / iDate.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Copies the stage's shaders directory, subfolders included, into a scratch directory so the test
// can write its own shader and script beside the stage's files.
class ShaderShow {
public:
    ShaderShow() {
        const fs::path from = fs::path(DEMO_STAGE_DIR) / "shaders";
        for (const auto& entry : fs::recursive_directory_iterator(from)) {
            // The path relative to the source keeps the tree's layout, so fx/echo.frag lands under
            // the scratch copy's fx folder.
            const fs::path to = fs::path(dir_.path()) / fs::relative(entry.path(), from);
            if (entry.is_directory()) fs::create_directories(to);
            else fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
        }
    }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Runs the program from the scratch directory with DISPLAY unset and SDL's dummy audio driver,
    // discarding stdout and writing stderr to shot.txt; returns true only when the program exited
    // normally with status 0.
    bool capture(const std::string& script, const std::string& options, const std::string& shot) {
        const std::string command = "cd '" + dir_.path() + "' && env -u DISPLAY DEMO_DIALOGS=stderr SDL_AUDIODRIVER=dummy '" +
                                    DEMO_STAGE_DIR + "/lumo' --lang en --script " + script + " " + options +
                                    " --capture " + shot + ".png > /dev/null 2> '" + shot + ".txt'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string log(const std::string& shot) const { return testing_support::readFile(file(shot + ".txt")); }
    // Capture files are named with the shot and a six-digit, zero-padded index: index 15 of "run"
    // reads run-000015.png.
    std::string frame(const std::string& shot, int index) const {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%06d.png", shot.c_str(), index);
        return testing_support::readFile(file(name));
    }

private:
    testing_support::ScratchDir dir_;
};

TEST(ShaderFrames, AFrameIsTheSameAfterARunAndAfterAJump) {
    ShaderShow show;
    testing_support::writeFile(show.file("fx/echo.frag"),
                               "void mainImage(out vec4 c, in vec2 f) {\n"
                               "    vec2 uv = f / iResolution.xy;\n"
                               "    vec4 last = texture(iChannel0, uv * 0.98 + 0.01);\n"
                               "    float spot = smoothstep(0.08, 0.0, length(uv - 0.5 - 0.3 * vec2(sin(iTime * 3.0), "
                               "cos(iTime * 2.0))));\n"
                               "    c = vec4(max(last.rgb * 0.96, vec3(spot, spot * 0.5, fract(iDate.w))), 1.0);\n"
                               "}\n");
    // Each replace with a length of zero inserts text just before the closing tag: a shader object
    // reading its previous output on channel 0, and a 2D effect showing it from 0.5 s to 30 s.
    std::string script = testing_support::readFile(show.file("demotest.xml"));
    script.replace(script.find("</engine2D>"), 0,
                   "<object name=\"echo\" class=\"shader\" file=\"fx/echo.frag\" z=\"22\" channel0=\"previous\"/>\n");
    script.replace(script.find("</engineDEMO>"), 0,
                   "<FX type=\"2d\" class=\"shader\" name=\"echo\" start=\"0.5\" end=\"30\" fadein=\"0.05\" "
                   "fadeout=\"0.05\" blendfunc=\"0\" maxalpha=\"1.0\"/>\n");
    testing_support::writeFile(show.file("echo.xml"), script);
    // At 10 fps from 0, frame 15 falls at 15 / 10 = 1.5 s; the jump starts at 1.5, so its frame 0
    // is that same moment.
    ASSERT_TRUE(show.capture("echo.xml", "--fps 10 --from 0 --to 1.55 --size 320x240", "run")) << show.log("run");
    ASSERT_TRUE(show.capture("echo.xml", "--fps 10 --from 1.5 --to 1.55 --size 320x240", "jump")) << show.log("jump");
    const std::string ran = show.frame("run", 15), jumped = show.frame("jump", 0);
    ASSERT_FALSE(ran.empty());
    // Frames 14 and 15 must differ, or the later equality would hold even for a still picture.
    EXPECT_NE(ran, show.frame("run", 14)) << "the shaders did not move";
    // Compares the PNG files' bytes whole, so any pixel that differs fails the test.
    EXPECT_TRUE(ran == jumped) << "the frame at 1.5 s differs after a jump";
}

}  // namespace
