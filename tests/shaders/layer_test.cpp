// Shader layers on a real Mesa context, read back pixel by pixel: the uniforms and fragCoord,
// the compositing by blend mode and fader alpha, feedback through `previous`, a post effect over
// the frame, channels that have nothing (black, named), the driver's errors at the file's lines,
// the author's reload keeping the last good program, free tracks, and a frame too slow to keep.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>

#include "shaders/ShaderLayers.h"
#include "sound/Spectrum.h"
#include "support/TestSupport.h"
#include "tracks/Track.h"

using testing_support::clearTo;
using testing_support::readPixel;

namespace {

class ShaderLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow());
        ASSERT_EQ(getcwd(before, sizeof before), before);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);   // the show's folder
        now.showSeconds = 2.5;
        now.sinceLast = 0.02;
        clearTo(0, 0, 1);
    }
    void TearDown() override {
        layers.release();
        EXPECT_EQ(chdir(before), 0);
    }

    // One layer of `text`, on at full alpha (fade-in of one step).
    void load(const std::string& text, const std::string& channel0 = "", bool post = false, int blend = 4,
              float fadeIn = 1.0f) {
        testing_support::writeFile(dir.file("a.frag"), text);
        shaders::ShaderSpec spec;
        spec.name = "a";
        spec.file = "a.frag";
        spec.post = post;
        spec.blend = blend;
        spec.fadeIn = fadeIn;
        spec.channel[0] = channel0;
        spec.script = "show.xml";
        spec.line = 7;
        layers.beginLoad();
        layers.add(spec, 800, 600);
        layers.endLoad(nullptr, 0);
        ASSERT_EQ(layers.count(), 1);
        layers.fader(0).start();
        layers.stepFaders(0);
    }
    void drawFrame(bool post = false) {
        const shaders::FrameInputs in{now, spectrum, trackSet};
        if (post) layers.drawPost(in);
        else layers.draw(0, 34, in);
        ++now.frame;
    }

    char before[4096] = {};
    testing_support::ScratchDir dir;
    shaders::ShaderLayers layers;
    FrameTime now;
    sound::Spectrum spectrum;
    tracks::TrackSet trackSet;
};

void expectPixel(int x, int y, std::array<int, 4> want, int tolerance = 1) {
    const auto got = readPixel(x, y);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << "pixel " << x << "," << y << " channel " << c;
}

// fragCoord from (0.5, 0.5) at the bottom-left pixel, the picture's size, the show's seconds, the
// sample rate.
TEST_F(ShaderLayerTest, PaintsFragCoordResolutionAndTime) {
    load("void mainImage(out vec4 c, in vec2 f) {\n"
         "    bool centre = fract(f.x) == 0.5 && fract(f.y) == 0.5;\n"
         "    c = vec4(floor(f) / 255.0, centre && iResolution == vec3(800.0, 600.0, 1.0) ? 1.0 : 0.0, 1.0);\n"
         "}\n");
    drawFrame();
    for (auto xy : {std::array<int, 2>{0, 0}, {10, 20}, {255, 1}, {3, 200}})
        expectPixel(xy[0], xy[1], {xy[0], xy[1], 255}, 0);
    load("void mainImage(out vec4 c, in vec2 f) { c = vec4(iTime / 10.0, iTimeDelta * 10.0, float(iFrame) / 255.0, "
         "1.0); }\n");
    drawFrame();
    drawFrame();
    expectPixel(400, 300, {64, 51, 1}, 0);   // 2.5 s; 0.02 s a frame; the layer's second frame
    // iSampleRate: the rate the audio channel's samples are at (the output's), iMouse 0 unless
    // author mode moves it.
    load("void mainImage(out vec4 c, in vec2 f) { c = vec4(iSampleRate == " +
         std::to_string(sound::Spectrum::kSampleRate) + ".0 ? 1.0 : 0.0, iMouse == vec4(0.0) ? 1.0 : 0.0, 0.0, 1.0); }\n");
    drawFrame();
    expectPixel(400, 300, {255, 255, 0}, 0);
}

// Output colour × (output alpha × fader alpha), blended by the skin's mode 4 (alpha over).
TEST_F(ShaderLayerTest, CompositesByBlendModeAndFaderAlpha) {
    const std::string half = "void mainImage(out vec4 c, in vec2 f) { c = vec4(1.0, 0.5, 0.0, 0.5); }\n";
    load(half);
    drawFrame();
    expectPixel(100, 100, {128, 64, 128});
    clearTo(0, 0, 1);
    load(half, "", false, 4, 0.5f);   // the fader half way up
    drawFrame();
    expectPixel(100, 100, {64, 32, 191});
    clearTo(0, 0, 1);
    load(half, "", false, 0);   // mode 0: added
    drawFrame();
    expectPixel(100, 100, {128, 64, 255});
}

// `previous` is the layer's own last output: three frames add three steps; a new start forgets.
TEST_F(ShaderLayerTest, FeedbackThroughPrevious) {
    load("void mainImage(out vec4 c, in vec2 f) {\n"
         "    c = texture(iChannel0, f / iResolution.xy) + vec4(10.0 / 255.0);\n"
         "    c.a = 1.0;\n"
         "}\n",
         "previous", true);
    for (int i = 0; i < 3; ++i) drawFrame(true);
    expectPixel(5, 5, {30, 30, 30});
    layers.resetToStart();
    layers.fader(0).start();
    layers.stepFaders(0);
    drawFrame(true);
    expectPixel(5, 5, {10, 10, 10});
    EXPECT_GT(layers.historyFrames(), 0) << "a jump must replay a feedback layer's frames";
}

// A post effect reads the frame as drawn and replaces it.
TEST_F(ShaderLayerTest, PostEffectReplacesTheFrame) {
    clearTo(0.2f, 0.4f, 0.6f);
    load("void mainImage(out vec4 c, in vec2 f) { c = vec4(1.0) - texture(iChannel0, f / iResolution.xy); "
         "c.a = 0.0; }\n",
         "scene", true);
    drawFrame();   // not drawn among the skins
    expectPixel(300, 300, {51, 102, 153});
    drawFrame(true);
    expectPixel(300, 300, {204, 153, 102});
}

// Channels: the music's waveform row (silence 0.5), the noise, a picture decoded upright; an
// unknown channel or a missing picture is black and named with the script's file and line.
TEST_F(ShaderLayerTest, ChannelsAndTheirMistakes) {
    const std::string show = "void mainImage(out vec4 c, in vec2 f) { c = vec4(texture(iChannel0, vec2(0.5, 0.75)).rgb, "
                             "1.0); }\n";
    load(show, "audio");
    drawFrame();
    expectPixel(1, 1, {128, 0, 0});
    testing_support::writeSolidJpeg(dir.file("red.jpg"), 16, 16, 255, 0, 0);
    load(show, "picture:red.jpg");
    drawFrame();
    expectPixel(1, 1, {254, 0, 0}, 2);
    for (const char* broken : {"webcam", "picture:missing.png"}) {
        testing::internal::CaptureStderr();
        load(show, broken);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("show.xml:7: error: shader 'a'"), std::string::npos) << said;
        EXPECT_NE(said.find("the channel is black"), std::string::npos) << said;
        drawFrame();
        expectPixel(1, 1, {0, 0, 0}, 0);
    }
}

// The driver's error at the file's own line, once; the layer is left out and nothing drawn.
TEST_F(ShaderLayerTest, CompileErrorsAtTheFilesLines) {
    testing::internal::CaptureStderr();
    load("void mainImage(out vec4 c, in vec2 f)\n{\n    c = vec4(1.0);\n    c.x = notDeclared;\n}\n");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("a.frag:4: error: ", 0), 0u) << said;
    EXPECT_NE(said.find("the show goes on without shader 'a'"), std::string::npos) << said;
    EXPECT_FALSE(layers.hasProgram(0));
    drawFrame();
    expectPixel(1, 1, {0, 0, 255}, 0);
    // A file with its own main writing gl_FragColor.
    load("void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    drawFrame();
    expectPixel(1, 1, {0, 255, 0}, 0);
}

// Macros that expand past the bound never reach the driver (which would expand them in full):
// one line at their use, on load and on a reload, and the layer is left out or plays on.
TEST_F(ShaderLayerTest, AMacroBombIsOneLineOnLoadAndReload) {
    std::string bomb = "#define A0 1.0\n";
    for (int i = 1; i <= 40; ++i)
        bomb += "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1) + ")\n";
    bomb += "void mainImage(out vec4 c, in vec2 f) {\n    c = vec4(A40);\n}\n";
    testing::internal::CaptureStderr();
    load(bomb);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("a.frag:43: error: its macros expand to more than 250000 tokens", 0), 0u) << said;
    EXPECT_FALSE(layers.hasProgram(0));

    load("void mainImage(out vec4 c, in vec2 f) { c = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    testing_support::writeFile(dir.file("a.frag"), bomb);
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(layers.reloadChanged(error));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.rfind("a.frag:43: error: its macros expand", 0), 0u) << error;
    drawFrame();
    expectPixel(1, 1, {255, 0, 0}, 0);
}

// Author mode: a save is read at once; a broken one says so and the last good program plays on.
TEST_F(ShaderLayerTest, ReloadKeepsTheLastGoodProgram) {
    load("void mainImage(out vec4 c, in vec2 f) { c = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    std::string error;
    EXPECT_FALSE(layers.reloadChanged(error));
    testing_support::writeFile(dir.file("a.frag"), "void mainImage(out vec4 c, in vec2 f) {\n  c = vec4(oops);\n}\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(layers.reloadChanged(error));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.rfind("a.frag:2: error: ", 0), 0u) << error;
    EXPECT_NE(error.find("the last good program plays on"), std::string::npos) << error;
    drawFrame();
    expectPixel(1, 1, {255, 0, 0}, 0);
    testing_support::writeFile(dir.file("a.frag"), "void mainImage(out vec4 c, in vec2 f) { c = vec4(0.0, 0.0, 1.0, 0.5) * 2.0; }\n");
    EXPECT_TRUE(layers.reloadChanged(error));
    EXPECT_EQ(error, "");
    clearTo(0, 0, 0);
    drawFrame();
    expectPixel(1, 1, {0, 0, 255}, 0);
}

// A free track shader:NAME.UNIFORM sets the layer's uniform float each frame while it drives.
TEST_F(ShaderLayerTest, FreeTracksSetUniforms) {
    load("uniform float gain;\nvoid mainImage(out vec4 c, in vec2 f) { c = vec4(gain, 0.0, 0.0, 1.0); }\n");
    tracks::Track* track = trackSet.add("shader:a.gain");
    ASSERT_NE(track, nullptr);
    track->setLive(0.5f);
    drawFrame();
    expectPixel(1, 1, {128, 0, 0});
    track->setLive(1.0f);
    drawFrame();
    expectPixel(1, 1, {255, 0, 0});
}

// A new program's first frames are timed: one over the budget drops the layer (and says so);
// a strip that never comes back is the watchdog's.
TEST_F(ShaderLayerTest, AFrameOverTheBudgetDropsTheLayer) {
    layers.frameBudgetSeconds = 0;
    testing::internal::CaptureStderr();
    load("void mainImage(out vec4 c, in vec2 f) { c = vec4(1.0); }\n");
    drawFrame();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("a.frag: error: a frame took over"), std::string::npos) << said;
    clearTo(0, 0, 1);
    drawFrame();
    expectPixel(1, 1, {0, 0, 255}, 0);
}

std::atomic<int> expired{0};

TEST(Watchdog, ExpiresOnlyWhenLeftArmed) {
    shaders::Watchdog dog;
    dog.onExpiry = [](const char*, double) { ++expired; };
    dog.arm("a.frag", 0.05);
    dog.disarm();
    usleep(150000);
    EXPECT_EQ(expired.load(), 0);
    dog.arm("a.frag", 0.05);
    for (int i = 0; i < 100 && expired.load() == 0; ++i) usleep(20000);
    EXPECT_EQ(expired.load(), 1);
}

}  // namespace
