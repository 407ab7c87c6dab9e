// Golden frames: chosen moments of the shipped show and of small scripts, rendered headless by
// the capture and compared with the reference pictures in tests/golden/ref (reduced to 200 x 150,
// so a reference is small and a difference of a pixel's edge does not count).
//
// Regenerate after a change that is meant to alter the pictures:   scripts/golden.sh
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestMusic.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ScratchDir;

namespace {

constexpr int kSmallW = 200, kSmallH = 150;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;   // top row first
    int at(int x, int y, int c) const { return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)]; }
};

bool readPng(const std::string& path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

bool writePng(const std::string& path, const Picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(p.width);
    image.height = png_uint_32(p.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, p.rgb.data(), 0, nullptr) != 0;
}

// The mean of each block of pixels: 800 x 600 becomes 200 x 150.
Picture reduce(const Picture& p) {
    Picture r;
    r.width = kSmallW;
    r.height = kSmallH;
    r.rgb.resize(size_t(kSmallW) * kSmallH * 3);
    const int bw = p.width / kSmallW, bh = p.height / kSmallH;
    for (int y = 0; y < kSmallH; ++y)
        for (int x = 0; x < kSmallW; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < bh; ++j)
                    for (int i = 0; i < bw; ++i) sum += p.at(x * bw + i, y * bh + j, c);
                r.rgb[(size_t(y) * kSmallW + size_t(x)) * 3 + size_t(c)] = (unsigned char)((sum + bw * bh / 2) / (bw * bh));
            }
    return r;
}

struct Difference {
    double mean = 0;          // mean absolute difference per channel, 0-255
    double farShare = 0;      // share of pixels with a channel more than 40 apart
    int largest = 0;
};

Difference compare(const Picture& a, const Picture& b) {
    Difference d;
    long far = 0;
    double sum = 0;
    const size_t pixels = size_t(a.width) * size_t(a.height);
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int e = std::abs(int(a.rgb[i * 3 + size_t(c)]) - int(b.rgb[i * 3 + size_t(c)]));
            sum += e;
            worst = std::max(worst, e);
        }
        d.largest = std::max(d.largest, worst);
        if (worst > 40) ++far;
    }
    d.mean = sum / double(pixels * 3);
    d.farShare = double(far) / double(pixels);
    return d;
}

// A copy of the staged show; captures run in it without a display.
class ShowCopy {
public:
    ShowCopy() {
        testing_support::copyStagedShow(dir_.path());
    }
    std::string file(const std::string& name) const { return dir_.file(name); }

    // Captures the frames from..to at `fps` as PNGs named shot-NNNNNN.png; true on success.
    bool capture(const std::string& options, const std::string& shot) {
        const std::string command = "cd '" + dir_.path() + "' && env -u DISPLAY DEMO_DIALOGS=stderr " +
                                    "SDL_AUDIODRIVER=dummy ./lumo --lang en " + options + " --capture " + shot +
                                    ".png > /dev/null 2> '" + shot + ".txt'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string log(const std::string& shot) const { return testing_support::readFile(file(shot + ".txt")); }
    bool frame(const std::string& shot, int index, Picture& out) const {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%06d.png", shot.c_str(), index);
        return readPng(file(name), out);
    }

    // A small script: the shipped one's objects and scenes under a timeline of its own, to the
    // shipped tune as a stream or as the module it was written as.
    void writeScript(const std::string& name, const std::string& timeline, bool module = false) const {
        std::string script = testing_support::readFile(file("demotest.xml"));
        if (module) {
            script.replace(script.find("mp3=\"1\""), 7, "it=\"1\"");
            script.replace(script.find("music/lumo.ogg"), 14, "music/lumo.mod");
        }
        const size_t open = script.find('>', script.find("<engineDEMO")) + 1;
        const size_t close = script.find("</engineDEMO>");
        script.replace(open, close - open, "\n" + timeline + "\n");
        testing_support::writeFile(file(name), script);
    }

private:
    ScratchDir dir_;
};

struct GoldenFrame {
    const char* name;
    const char* timeline;   // null: the shipped show
    double time;
    bool module = false;    // the small script plays the shipped tune as its module (7.68 s an order)
    const char* script = nullptr;   // another example show of the staged folder, played whole
};

// Moments that show each part: 3D kinds, glTF content, skins, flashes, layers with trails,
// the glow and the greetings.
const GoldenFrame kFrames[] = {
    {"show_05_tree_logo", nullptr, 5.0},
    {"show_20_tunnel", nullptr, 20.0},
    {"show_36_fountain_trails", nullptr, 36.0},
    {"show_58_model", nullptr, 58.5},
    {"show_63_card", nullptr, 63.0},
    {"small_crystal_rings",
     R"(<FX type="3d" name="TEST007" start="0" end="0.1"/>
<FX type="3d" name="cristal2" start="0" end="0.1"/>
<FX type="2d" class="skin" name="rings" start="0.5" end="2.5" fadein="0.02" fadeout="0.01" blendfunc="0" maxalpha="0.8"/>)",
     1.5},
    {"small_fountain_flash",
     R"(<FX type="3d" name="TEST004" start="0" end="0.1"/>
<FX type="3d" name="fuenteB" start="0" end="0.1"/>
<FX type="2d" class="glow" name="glow" start="0" end="0.1" blur="0.5" strenght="0.85"/>
<FX type="2d" class="skin" name="aflash" start="1.0" end="1.4" fadein="0.5" fadeout="0.03" blendfunc="0" maxalpha="0.8"/>)",
     1.2},
    // A module show inside its first order: the scene at its seconds of sound, not at order 0.
    {"module_knot_inside_an_order",
     R"(<FX type="3d" name="TEST003" start="0" end="0.1"/>
<FX type="2d" class="glow" name="glow" start="0" end="0.1" blur="0.5" strenght="0.85"/>)",
     5.0, true},
    // The shader layers' example (show/shaders), the grain post effect over each: the plasma
    // added over the 3D knot before the bars start, then the plasma and the tunnel each under
    // the bars of the music's spectrum (and its waveform).
    {"shaders_02_plasma_knot", nullptr, 2.0, false, "shaders/demotest.xml"},
    {"shaders_08_plasma_bars", nullptr, 8.0, false, "shaders/demotest.xml"},
    {"shaders_20_tunnel_bars", nullptr, 20.0, false, "shaders/demotest.xml"},
};

class Golden : public testing::TestWithParam<GoldenFrame> {};

TEST_P(Golden, MatchesItsReference) {
    const GoldenFrame& g = GetParam();
    ShowCopy show;
    std::string options;
    char times[96];
    std::snprintf(times, sizeof times, "--fps 30 --from %.3f --to %.3f", g.time, g.time + 0.02);
    options = times;
    if (g.timeline) {
        show.writeScript("small.xml", g.timeline, g.module);
        options += " --script small.xml";
    }
    if (g.script) options += std::string(" --script ") + g.script;
    ASSERT_TRUE(show.capture(options, "shot")) << show.log("shot");
    Picture full;
    ASSERT_TRUE(show.frame("shot", 0, full)) << show.log("shot");
    ASSERT_EQ(full.width, 800);
    const Picture got = reduce(full);

    const std::string refPath = std::string(DEMO_SOURCE_DIR) + "/tests/golden/ref/" + g.name + ".png";
    if (std::getenv("DEMO_GOLDEN_UPDATE")) {
        ASSERT_TRUE(writePng(refPath, got)) << refPath;
        std::printf("reference written: %s\n", refPath.c_str());
        return;
    }
    Picture want;
    ASSERT_TRUE(readPng(refPath, want)) << "no reference " << refPath << " (scripts/golden.sh makes it)";
    ASSERT_EQ(want.width, kSmallW);
    ASSERT_EQ(want.height, kSmallH);
    const Difference d = compare(got, want);
    // llvmpipe draws the same on one machine; another processor may round an edge differently.
    EXPECT_LT(d.mean, 2.0) << g.name;
    EXPECT_LT(d.farShare, 0.005) << g.name << " largest " << d.largest;
    if (HasFailure()) {
        const std::string seen = std::string(DEMO_BINARY_DIR) + "/golden_" + g.name + ".png";
        writePng(seen, got);
        ADD_FAILURE() << "the frame drawn is in " << seen;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, Golden, testing::ValuesIn(kFrames),
                         [](const testing::TestParamInfo<GoldenFrame>& p) { return std::string(p.param.name); });

// One clock: the frame at a time is the same whether the capture ran up to it from earlier in
// the show or jumped straight to it (trails, glow, particles and greetings included).
TEST(OneClock, AFrameIsTheSameAfterARunAndAfterAJump) {
    ShowCopy show;
    ASSERT_TRUE(show.capture("--fps 10 --from 33 --to 36.05", "run")) << show.log("run");
    ASSERT_TRUE(show.capture("--fps 10 --from 36 --to 36.05", "jump")) << show.log("jump");
    Picture ran, jumped;
    ASSERT_TRUE(show.frame("run", 30, ran));
    ASSERT_TRUE(show.frame("jump", 0, jumped));
    const Difference d = compare(ran, jumped);
    EXPECT_LE(d.largest, 2) << "mean " << d.mean;
}

// A show on a module: its music time counts orders, but the scene and the greetings follow the
// seconds of sound played, so its captures are alike too and a jump lands on the frame of a run.
TEST(OneClock, AModuleShowIsTheSameAfterARunAndAfterAJump) {
    ShowCopy show;
    show.writeScript("module.xml", R"(<FX type="3d" name="TEST004" start="0" end="0.1"/>
<FX type="3d" name="fuenteB" start="0" end="0.1"/>
<FX type="2d" class="glow" name="glow" start="0" end="0.1" blur="0.5" strenght="0.85"/>)",
                     true);
    ASSERT_TRUE(show.capture("--script module.xml --fps 10 --from 1 --to 2.05", "run")) << show.log("run");
    ASSERT_TRUE(show.capture("--script module.xml --fps 10 --from 2 --to 2.05", "jump")) << show.log("jump");
    Picture first, ran, jumped;
    ASSERT_TRUE(show.frame("run", 0, first));
    ASSERT_TRUE(show.frame("run", 10, ran));
    ASSERT_TRUE(show.frame("jump", 0, jumped));
    EXPECT_GT(compare(first, ran).mean, 0.5) << "the fountain did not move in a second";
    const Difference d = compare(ran, jumped);
    EXPECT_LE(d.largest, 2) << "mean " << d.mean;
}

// A skin holding from 1 s to 6 s has faded out by 10 s in a run; a capture that starts at 10 s
// replays its hold on the show's clock and shows the same frame, without the skin.
TEST(OneClock, AHoldingSkinIsGoneAfterAJumpPastItsHold) {
    ShowCopy show;
    show.writeScript("hold.xml", R"(<FX type="3d" name="TEST007" start="0" end="0.1"/>
<FX type="2d" class="skin" name="rings" start="1.00" end="6.00" fadein="0.02" fadeout="0.02" blendfunc="0" maxalpha="0.8"/>)");
    ASSERT_TRUE(show.capture("--script hold.xml --fps 2 --from 0 --to 10.05", "run")) << show.log("run");
    ASSERT_TRUE(show.capture("--script hold.xml --fps 2 --from 10 --to 10.05", "jump")) << show.log("jump");
    Picture held, ran, jumped;
    ASSERT_TRUE(show.frame("run", 6, held));
    ASSERT_TRUE(show.frame("run", 20, ran));
    ASSERT_TRUE(show.frame("jump", 0, jumped));
    EXPECT_GT(compare(held, ran).mean, 2.0) << "the skin never showed";
    const Difference d = compare(ran, jumped);
    EXPECT_LE(d.largest, 2) << "mean " << d.mean;
}

// Within one order of a module the scene moves as it does to a stream: the scene engine follows
// the seconds of sound, not the order. A small module of 0.48 s orders, a turning knot, five
// frames inside the first order: each differs from the one before.
TEST(OneClock, AModuleShowsSceneMovesWithinAnOrder) {
    ShowCopy show;
    testing_support::writeOrdersModule(show.file("music/orders.mod"));
    show.writeScript("orders.xml", R"(<FX type="3d" name="TEST003" start="0" end="0.1"/>)", true);
    std::string script = testing_support::readFile(show.file("orders.xml"));
    script.replace(script.find("music/lumo.mod"), 14, "music/orders.mod");
    testing_support::writeFile(show.file("orders.xml"), script);
    ASSERT_TRUE(show.capture("--script orders.xml --fps 10 --from 0 --to 0.45", "order")) << show.log("order");
    Picture before;
    ASSERT_TRUE(show.frame("order", 0, before));
    for (int i = 1; i < 5; ++i) {
        Picture now;
        ASSERT_TRUE(show.frame("order", i, now)) << i;
        EXPECT_GT(compare(before, now).farShare, 0.001) << "frames " << i - 1 << " and " << i << " are alike";
        before = now;
    }
}

// Another shape of picture: the show's 4:3 layout fitted whole, black bars at the sides.
TEST(Letterbox, AWideCaptureHasTheShowBetweenBlackBars) {
    ShowCopy show;
    ASSERT_TRUE(show.capture("--fps 10 --from 5 --to 5.05 --size 640x360", "wide")) << show.log("wide");
    Picture p;
    ASSERT_TRUE(show.frame("wide", 0, p));
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 360);
    // The picture is 480 x 360 from x = 80.
    long lit = 0, barLit = 0;
    for (int y = 0; y < 360; y += 2)
        for (int x = 0; x < 640; x += 2) {
            const bool inBar = x < 80 || x >= 560;
            const int v = p.at(x, y, 0) + p.at(x, y, 1) + p.at(x, y, 2);
            if (inBar && v > 0) ++barLit;
            if (!inBar && v > 60) ++lit;
        }
    EXPECT_EQ(barLit, 0);
    EXPECT_GT(lit, 240 * 180 / 2);
    // The green knoll under the tree, in the lower part of the picture.
    double g = 0, b = 0;
    for (int x = 200; x < 440; ++x) {
        g += p.at(x, 330, 1);
        b += p.at(x, 330, 2);
    }
    EXPECT_GT(g, b + 240 * 10);
}

// A 3DS file from elsewhere (assimp-testmodels, read where Debian installs it and copied into the
// show's folder at test time): TargetCameraAnim.3ds, a box and a target camera "Camera01" aimed
// at it. Added to the shipped scenes, its box shows through a camera made for every scene
// (Camera08, framing the scene's centre and radius) and through the file's own Camera01, which
// stands in for the shipped camera of that name in its scene, when the timeline names it.
TEST(ModelFiles, AThreeDsBoxShowsThroughTheFramingAndItsCameraFromTheTimeline) {
    const std::string source = "/usr/share/assimp/models/3DS/TargetCameraAnim.3ds";
    if (!fs::exists(source)) GTEST_SKIP() << "assimp-testmodels is not installed (" << source << "): run scripts/setup.sh";
    ShowCopy show;
    fs::copy_file(source, show.file("models/caja.3ds"));
    show.writeScript("caja.xml", R"(<FX type="3d" name="caja" start="0" end="0.1"/>
<FX type="3d" name="Camera08" start="0" end="0.1"/>
<FX type="3d" name="Camera01" start="0.5" end="0.6"/>)");
    std::string script = testing_support::readFile(show.file("caja.xml"));
    script.insert(script.find("</engine3D>"), R"(<scene name="caja" background="1 0 0" center="10 18 0" radius="40">
      <model file="models/caja.3ds" lit="0" color="0 0 1" /></scene>
)");
    testing_support::writeFile(show.file("caja.xml"), script);
    ASSERT_TRUE(show.capture("--script caja.xml --fps 4 --from 0.25 --to 1", "caja")) << show.log("caja");
    for (const auto& [frame, camera] : {std::pair{0, "the framing (Camera08)"}, {2, "Camera01"}}) {
        Picture p;
        ASSERT_TRUE(show.frame("caja", frame, p)) << show.log("caja");
        long box = 0, background = 0;
        for (int y = 0; y < p.height; y += 2)
            for (int x = 0; x < p.width; x += 2) {
                box += p.at(x, y, 0) < 60 && p.at(x, y, 2) > 40;   // the box, blue (a grey of 0.3 times the colour)
                background += p.at(x, y, 0) > 200 && p.at(x, y, 1) < 60;
            }
        const long all = long(p.width / 2) * long(p.height / 2);
        EXPECT_GT(box, all / 20) << "the box through " << camera;
        EXPECT_GT(background, all / 20) << "the scene's background around it through " << camera;
    }
}

}  // namespace

namespace {

// The mean brightness of the picture's four corners (16 x 16 each): where the knot scene, which
// paints no background, lets the flash under it show.
double cornerBrightness(const Picture& p) {
    double sum = 0;
    int n = 0;
    for (int cy : {0, p.height - 16})
        for (int cx : {0, p.width - 16})
            for (int y = cy; y < cy + 16; ++y)
                for (int x = cx; x < cx + 16; ++x, ++n) sum += (p.at(x, y, 0) + p.at(x, y, 1) + p.at(x, y, 2)) / 3.0;
    return sum / n;
}

// The example show of tracks (show/tracks), both variants: its white flash is never started by
// the timeline, its alpha track (keys.rocket) lights it to 0.7 on each beat and lets it fall to
// nothing two rows later. Rows are 0.12 s in both: the module's rows as played, the stream's
// from 125 bpm and 4 rows a beat, so the same times show the same alpha.
TEST(TracksExample, TheFlashFollowsItsAlphaTrackRowByRowInBothVariants) {
    ShowCopy show;
    struct Frame {
        int index;      // at 25 frames a second
        double alpha;   // the track's at that row
    };
    // Frames inside rows' spans (a row is 3 frames), none on the beat's jump from 0 to 0.7 but
    // the first: a capture's first frame is driven as every other.
    const Frame frames[] = {{0, 0.7}, {1, 0.7 * 5 / 6}, {3, 0.35}, {6, 0.0}, {13, 0.7 * 5 / 6}, {15, 0.35}};
    constexpr int kRead = int(sizeof frames / sizeof frames[0]);
    double stream[kRead] = {}, module[kRead] = {};
    for (const char* variant : {"stream", "module"}) {
        const std::string shot = variant;
        ASSERT_TRUE(show.capture("--script tracks/" + shot + ".xml --fps 25 --from 0 --to 0.62", shot)) << show.log(shot);
        for (int i = 0; i < kRead; ++i) {
            Picture p;
            ASSERT_TRUE(show.frame(shot, frames[i].index, p)) << shot << " " << frames[i].index;
            (shot == "stream" ? stream : module)[i] = cornerBrightness(p);
        }
    }
    for (int i = 0; i < kRead; ++i) {
        EXPECT_NEAR(stream[i], frames[i].alpha * 255, 12) << "stream frame " << frames[i].index;
        EXPECT_NEAR(module[i], stream[i], 4) << "module frame " << frames[i].index;
    }
}

}  // namespace
