// Morph targets: weights keyed in the file (linear or stepped) or still in the node or mesh,
// blended on the scene's clock; and stepped node keys. Drawn on a real Mesa context.
#include <sys/stat.h>


#include "SceneFixture.h"
#include "TinyGltf.h"

namespace scenetest {
namespace {

const Rgb QUAD = {0, 0, 255}, BACKGROUND = {255, 0, 0};
constexpr float SHIFT = 1.2f;   // the target moves the quad this far right
const int REST_X = 400, MOVED_X = 400 + int(SHIFT * PIXELS_A_UNIT), HALF_X = 400 + int(SHIFT / 2 * PIXELS_A_UNIT);

const char* BLUE = "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0,0,1,1]}}]";

// A blue quad a unit wide at the origin with one target moving it SHIFT to the right; weight
// keys 0, 1, 0 at 0, 1 and 2 s when `interpolation` is given, still weights of the mesh and of
// its node when given.
std::string morphingQuad(const std::string& dir, const std::string& name, const std::string& interpolation,
                         const std::string& meshWeights, const std::string& nodeWeights = "") {
    TinyGltf g;
    const int target = g.vec3s({SHIFT, 0, 0, SHIFT, 0, 0, SHIFT, 0, 0, SHIFT, 0, 0});
    g.quad(0, 0, 0, 0.5f, 0, false, ",\"targets\":[{\"POSITION\":" + std::to_string(target) + "}]",
           meshWeights.empty() ? "" : ",\"weights\":[" + meshWeights + "]");
    if (!nodeWeights.empty()) g.nodeJson(0, ",\"weights\":[" + nodeWeights + "]");
    std::string animation;
    if (!interpolation.empty()) {
        const int times = g.floats({0, 1, 2}, "SCALAR"), values = g.floats({0, 1, 0}, "SCALAR");
        animation = ",\"animations\":[{\"channels\":[{\"sampler\":0,\"target\":{\"node\":0,\"path\":\"weights\"}}],"
                    "\"samplers\":[{\"input\":" + std::to_string(times) + ",\"output\":" + std::to_string(values) +
                    ",\"interpolation\":\"" + interpolation + "\"}]}]";
    }
    return g.write(dir, name, BLUE + animation);
}

std::string regionAt(float seconds) {
    return "<region name=\"at\" from=\"" + std::to_string(seconds) + "\" to=\"" + std::to_string(seconds + 0.1f) + "\" />";
}

// Where the quad is drawn at a scene time: unmoved, moved, or halfway (on neither probe).
TEST_F(SceneEngine, MorphWeightsShapeTheMeshAsTheFileSays) {
    struct Case {
        const char* interpolation;
        const char* meshWeights;
        const char* nodeWeights;
        float time;
        Rgb atRest, moved, halfway;
    };
    const Case cases[] = {
        {"LINEAR", "", "", 0.0f, QUAD, BACKGROUND, BACKGROUND},
        {"LINEAR", "", "", 1.0f, BACKGROUND, QUAD, BACKGROUND},
        {"LINEAR", "", "", 0.5f, BACKGROUND, BACKGROUND, QUAD},
        {"LINEAR", "", "", 1.5f, BACKGROUND, BACKGROUND, QUAD},
        {"STEP", "", "", 0.5f, QUAD, BACKGROUND, BACKGROUND},   // held at 0 until the key at 1 s
        {"STEP", "", "", 1.5f, BACKGROUND, QUAD, BACKGROUND},
        {"", "1", "", 0.7f, BACKGROUND, QUAD, BACKGROUND},      // the mesh's still weights
        {"", "0.5", "", 0.7f, BACKGROUND, BACKGROUND, QUAD},
        {"", "0.5", "1", 0.7f, BACKGROUND, QUAD, BACKGROUND},   // the node's, over the mesh's
        {"LINEAR", "0.5", "0.5", 1.0f, BACKGROUND, QUAD, BACKGROUND},   // keys over both
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = std::string(c.interpolation) + " mesh [" + c.meshWeights + "] node [" + c.nodeWeights +
                                 "] at " + std::to_string(c.time);
        // A new name each time: the cache reads a file again only when it changed size or time.
        const std::string file =
            morphingQuad(scratchFile(""), "morph" + std::to_string(n++), c.interpolation, c.meshWeights, c.nodeWeights);
        testing::internal::CaptureStderr();
        load(quadScene(file, regionAt(c.time)));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << what;
        zylSetActiveCamera("front");
        zylEnableAnimRegion("at");
        renderWhole();
        EXPECT_TRUE(near(rgbAt(REST_X, 300), c.atRest)) << what << ": at rest";
        EXPECT_TRUE(near(rgbAt(MOVED_X, 300), c.moved)) << what << ": moved";
        EXPECT_TRUE(near(rgbAt(HALF_X, 300), c.halfway)) << what << ": halfway";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(SceneEngine, MorphPlaysOnTheSceneClockAndStopsWithFpsZero) {
    load(quadScene(morphingQuad(scratchFile(""), "clock", "LINEAR", ""), regionAt(0.2f)));
    zylSetActiveCamera("front");
    zylEnableAnimRegion("at");
    renderWhole();
    const auto before = grab(0, 0, 800, 600);
    // On the show's clock, not the wall's: a twentieth of a second into the 0.1 s region.
    zylSetShowTime(0.05);
    zylUpdate();
    renderWhole();
    const auto later = grab(0, 0, 800, 600);
    EXPECT_GT(differingPixels(before, later), 2000) << "the weight grew and the quad moved";
    zylDefineThingFPS("s", 0);
    zylSetShowTime(0.08);
    zylUpdate();
    renderWhole();
    EXPECT_EQ(differingPixels(later, grab(0, 0, 800, 600)), 0) << "fps 0 holds the weights";
}

// A node keyed from the origin to SHIFT at 1 s: halfway at 0.5 s when linear, still home when stepped.
TEST_F(SceneEngine, SteppedNodeKeysHoldUntilTheNext) {
    for (const char* interpolation : {"LINEAR", "STEP"}) {
        TinyGltf g;
        g.quad(0, 0, 0, 0.5f, 0);
        const int times = g.floats({0, 1}, "SCALAR"), places = g.vec3s({0, 0, 0, SHIFT, 0, 0});
        const std::string file = g.write(scratchFile(""), std::string("node") + interpolation,
            std::string(BLUE) + ",\"animations\":[{\"channels\":[{\"sampler\":0,\"target\":{\"node\":0,\"path\":"
            "\"translation\"}}],\"samplers\":[{\"input\":" + std::to_string(times) + ",\"output\":" + std::to_string(places) +
            ",\"interpolation\":\"" + interpolation + "\"}]}]");
        load(quadScene(file, regionAt(0.5f)));
        zylSetActiveCamera("front");
        zylEnableAnimRegion("at");
        renderWhole();
        const bool stepped = interpolation[0] == 'S';
        EXPECT_TRUE(near(rgbAt(REST_X - 60, 300), stepped ? QUAD : BACKGROUND)) << interpolation;
        EXPECT_TRUE(near(rgbAt(HALF_X + 60, 300), stepped ? BACKGROUND : QUAD)) << interpolation;
    }
}

// AnimatedMorphCube (assimp-testmodels): a cube whose two targets pull its top up and aslant.
TEST_F(SceneEngine, ThirdPartyMorphAnimationPlays) {
    const std::string original = "/usr/share/assimp/models/glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf";
    struct stat st {};
    if (stat(original.c_str(), &st) != 0) GTEST_SKIP() << "assimp-testmodels is not installed: run scripts/setup.sh";
    const std::string file = intoShow(original);
    testing::internal::CaptureStderr();
    load("<scene name=\"s\" background=\"1 0 0\"><model file=\"" + file + "\" lit=\"0\" color=\"0 0 1\" />"
         "<camera name=\"front\" path=\"fixed\" pos=\"0 1 6\" target=\"0 1 0\" />"
         "<region name=\"still\" from=\"0\" to=\"0.1\" /><region name=\"pulled\" from=\"1.7\" to=\"1.8\" /></scene>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "morph targets are played, not reported";
    zylSetActiveCamera("front");
    zylEnableAnimRegion("still");
    renderWhole();
    const auto still = grab(0, 0, 800, 600);
    zylEnableAnimRegion("pulled");
    renderWhole();
    EXPECT_GT(differingPixels(still, grab(0, 0, 800, 600)), 3000) << "the top pulled up";
    zylEnableAnimRegion("still");
    renderWhole();
    EXPECT_EQ(differingPixels(still, grab(0, 0, 800, 600)), 0);
}

}  // namespace
}  // namespace scenetest
