// Models of any size: fit="SIZE" draws a model with its box's largest side SIZE scene units,
// centred on pos, whatever the file's units; the engine's check tells each model's box.
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "TinyGltf.h"

namespace scenetest {
namespace {

// Scene x and y become window pixels around (400, 300). int() truncates toward zero, so a fraction
// of a pixel falls toward the centre.
int px(float x) { return 400 + int(x * PIXELS_A_UNIT); }
int py(float y) { return 300 + int(y * PIXELS_A_UNIT); }

// A green square 200 units wide centred on (500, 300, 0): far off screen at its own size.
std::string farSquare(const std::string& folder) {
    TinyGltf g;
    // A half-size of 100 gives the box x from 400 to 600 and y from 200 to 400 at z 0, which the
    // check below expects. Material 0 is the green one.
    g.quad(500, 300, 0, 100, 0);
    return g.write(folder, "far", "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0,1,0,1]}}]");
}

// Owned copies of one callback report, so that they can be checked after the check call returns.
struct SeenModel {
    int line;
    std::string file;
    float low[3], high[3], scale[3];
};

TEST_F(SceneEngine, FitScalesAModelToItsSizeCentredOnPos) {
    const std::string file = farSquare(scratchFile(""));
    testing::internal::CaptureStderr();
    load(quadScene(file, "") );
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    zylSetActiveCamera("front");
    renderWhole();
    // Red is the scene's background, seen because the square lies far outside the view.
    EXPECT_TRUE(near(rgbAt(400, 300), {255, 0, 0})) << "at its own size the square is far off screen";

    // 1.5 units across, centred on x 0.5: x from -0.25 to 1.25, y from -0.75 to 0.75.
    const std::string fitted = "<scene name=\"s\" background=\"1 0 0\"><model name=\"m\" file=\"" + file +
                               "\" lit=\"0\" fit=\"1.5\" pos=\"0.5 0 0\" /><camera name=\"front\" path=\"fixed\" "
                               "pos=\"0 0 3\" target=\"0 0 0\" /></scene>";
    testing::internal::CaptureStderr();
    load(fitted);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    zylSetActiveCamera("front");
    renderWhole();
    struct Probe {
        float x, y;
        bool model;
    };
    // Five probes lie 0.1 inside the fitted square's edges and four lie 0.1 outside them. For
    // example, x -0.15 is inside the edge at -0.25, and x -0.35 is outside it.
    for (const Probe& p : {Probe{0.5f, 0, true}, Probe{-0.15f, 0, true}, Probe{1.15f, 0, true},
                           Probe{0.5f, 0.65f, true}, Probe{0.5f, -0.65f, true}, Probe{-0.35f, 0, false},
                           Probe{1.35f, 0, false}, Probe{0.5f, 0.85f, false}, Probe{0.5f, -0.85f, false}})
        EXPECT_TRUE(near(rgbAt(px(p.x), py(p.y)), p.model ? Rgb{0, 255, 0} : Rgb{255, 0, 0}))
            << "at " << p.x << " " << p.y;
}

TEST_F(SceneEngine, TheCheckTellsEachModelsBoxAndScale) {
    const std::string file = farSquare(scratchFile(""));
    const std::string script = scratchFile("demotest.xml");
    testing_support::writeFile(script, projectWith("<scene name=\"s\">\n<model file=\"" + file +
                                                   "\" scale=\"0.01\"/>\n<model file=\"" + file +
                                                   "\" fit=\"4\"/>\n</scene>"));
    std::vector<SeenModel> seen;
    // Both callbacks but the model one are null; only the model reports are wanted here.
    const int faults = zylCheckXMLScriptModels(
        script.c_str(), nullptr, nullptr,
        [](int line, const char* name, const float* low, const float* high, const float* scale, void* user) {
            SeenModel m{line, name, {}, {}, {}};
            for (int i = 0; i < 3; ++i) m.low[i] = low[i], m.high[i] = high[i], m.scale[i] = scale[i];
            static_cast<std::vector<SeenModel>*>(user)->push_back(m);
        },
        &seen);
    EXPECT_EQ(faults, 0);
    ASSERT_EQ(seen.size(), 2u);
    // The box is given in the file's own units, the same for both models whatever their scale or
    // fit.
    const float low[3] = {400, 200, 0}, high[3] = {600, 400, 0};
    for (const SeenModel& m : seen) {
        EXPECT_EQ(m.file, file);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m.low[i], low[i], 1e-3) << i;
            EXPECT_NEAR(m.high[i], high[i], 1e-3) << i;
        }
    }
    EXPECT_EQ(seen[0].line, 6);
    EXPECT_EQ(seen[1].line, 7);
    // A scale attribute comes back as given.
    EXPECT_FLOAT_EQ(seen[0].scale[0], 0.01f);
    // fit="4" over a largest side of 200 gives a scale of 4 / 200 = 0.02.
    EXPECT_FLOAT_EQ(seen[1].scale[1], 4.0f / 200);
}

// A fit that cannot be used is said, and the model drawn at its own size.
TEST_F(SceneEngine, AFitOfNothingIsSaid) {
    const std::string file = farSquare(scratchFile(""));
    testing::internal::CaptureStderr();
    // One fit below zero and one that is not a number, each reported with its own message.
    load("<scene name=\"s\"><model file=\"" + file + "\" fit=\"-2\"/><model file=\"" + file +
         "\" fit=\"big\"/></scene>");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("fit=\"-2\" is outside"), std::string::npos) << said;
    EXPECT_NE(said.find("fit=\"big\" is not a number"), std::string::npos) << said;
}

}  // namespace
}  // namespace scenetest
