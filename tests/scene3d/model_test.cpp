// Models from 3D files: third-party files of Debian's assimp-testmodels (read where the package
// installs them) and the show's own generated scene, drawn on a real Mesa context.
#include <sys/stat.h>

#include <set>

#include "SceneFixture.h"

namespace scenetest {
namespace {

const std::string TEST_MODELS = "/usr/share/assimp/models/";
const std::string SHOW_MODEL = DEMO_STAGE_DIR "/models/vuelo.gltf";

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

#define NEED_TEST_MODELS()                                                                              \
    if (!exists(TEST_MODELS + "glTF2")) GTEST_SKIP() << "assimp-testmodels is not installed (" << TEST_MODELS \
                                                     << "): run scripts/setup.sh"

// Without the show's time each update is a nominal frame of 1/60 s: `ms` of scene time.
void runFor(int ms) {
    for (int frames = (ms * 60 + 999) / 1000; frames > 0; --frames) zylUpdate();
}

// A red scene holding one model and a fixed camera looking at the origin from +z.
std::string sceneWith(const std::string& model, const char* camera = "pos=\"0 0 3\" target=\"0 0 0\"") {
    return "<scene name=\"s\" background=\"1 0 0\">" + model + "<camera name=\"front\" path=\"fixed\" " + camera +
           " /></scene>";
}

int distinctColours(int x, int y, int w, int h) {
    const auto pixels = grab(x, y, w, h);
    std::set<int> colours;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    return int(colours.size());
}

TEST_F(SceneEngine, TexturedBoxDrawsWhereItIsPlaced) {
    NEED_TEST_MODELS();
    const std::string file = intoShow(TEST_MODELS + "glTF2/BoxTextured-glTF/BoxTextured.gltf");
    for (const char* pos : {"0 0 0", "1.2 0 0"}) {
        testing::internal::CaptureStderr();
        load(sceneWith("<model name=\"caja\" file=\"" + file + "\" lit=\"0\" pos=\"" + pos + "\" />"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << pos;
        EXPECT_EQ(zylGetThingType("caja"), ZYL_THING_OBJECT);
        testing_support::clearTo(0, 0, 0);
        renderWhole();
        const int centre = pos[0] == '0' ? 400 : 400 + 300;   // 1.2 units at 3 units with 60 degrees: ~300 px
        EXPECT_FALSE(near(rgbAt(centre, 300), {255, 0, 0})) << "the box at " << pos;
        EXPECT_TRUE(near(rgbAt(centre - 200, 300), {255, 0, 0})) << "background beside the box at " << pos;
        EXPECT_GT(distinctColours(centre - 60, 240, 120, 120), 20) << "the picture on the box";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// Cameras.gltf: a unit square tilted back by 45 degrees and a camera at (0.5, 0.5, 3) looking
// down -z with a vertical angle of 0.7 rad: the square fills x 400 +- 137 and y 300 - 137 .. 300 + 46.
TEST_F(SceneEngine, FileCameraFramesWhatItSeesInTheFile) {
    NEED_TEST_MODELS();
    const std::string file = intoShow(TEST_MODELS + "glTF2/cameras/Cameras.gltf");
    testing::internal::CaptureStderr();
    load(sceneWith("<model name=\"cuadro\" file=\"" + file + "\" lit=\"0\" color=\"0 0 1\" />",
                   "pos=\"0 0 -5\" target=\"0 0 -20\""));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("orthographic"), std::string::npos) << "its second camera is shown in perspective: " << err;
    ASSERT_EQ(zylGetThingType("nodes[1]"), ZYL_THING_CAMERA);
    zylSetActiveCamera("front");
    renderWhole();
    EXPECT_TRUE(near(rgbAt(400, 250), {255, 0, 0})) << "the scene's camera looks away";
    zylSetActiveCamera("nodes[1]");
    renderWhole();
    for (auto [x, y] : {std::pair{400, 250}, {300, 250}, {500, 250}, {400, 180}, {400, 330}})
        EXPECT_TRUE(near(rgbAt(x, y), {0, 0, 255})) << "the square at " << x << "," << y;
    for (auto [x, y] : {std::pair{200, 250}, {600, 250}, {400, 380}, {400, 130}})
        EXPECT_TRUE(near(rgbAt(x, y), {255, 0, 0})) << "around the square at " << x << "," << y;
}

// vuelo.gltf's point light "farol" and sun "sol" light its floor; hidden by a region, they go out.
TEST_F(SceneEngine, FileLightsLightTheScene) {
    load("<scene name=\"modelo\" background=\"0 0 0\" ambient=\"0\" lightcolor=\"0 0 0\">"
         "<model file=\"models/vuelo.gltf\" fps=\"0\" /><region name=\"apagar\" hide=\"farol sol\" /></scene>");
    zylSetActiveCamera("Camera01");
    auto brightness = [] {
        const auto p = grab(0, 0, 800, 600);
        double sum = 0;
        for (unsigned char c : p) sum += c;
        return sum / double(p.size());
    };
    renderWhole();
    const double lit = brightness();
    zylEnableAnimRegion("apagar");
    renderWhole();
    const double dark = brightness();
    EXPECT_GT(lit, dark + 10) << "lit " << lit << ", without the file's lights " << dark;
}

// The show's own file: the core "giro" turns and bobs, the flight "vuelo" moves on the scene's
// clock; fps 0 and regions act on them as on everything else.
TEST_F(SceneEngine, AnimatedNodesFollowTheSceneClock) {
    ASSERT_TRUE(exists(SHOW_MODEL)) << "modelgen's scene is staged by the build";
    load("<scene name=\"modelo\" background=\"0 0 0\"><model name=\"nave\" file=\"models/vuelo.gltf\" />"
         "<region name=\"at4\" from=\"4\" to=\"5\" /><region name=\"at9\" from=\"9\" to=\"10\" /></scene>");
    EXPECT_EQ(zylGetThingType("giro"), ZYL_THING_OBJECT);
    EXPECT_EQ(zylGetThingType("vuelo"), ZYL_THING_CAMERA);
    EXPECT_EQ(zylGetThingType("Camera01"), ZYL_THING_CAMERA);
    zylSetActiveCamera("Camera01");
    renderWhole();
    const auto first = grab(0, 0, 800, 600);
    runFor(300);
    renderWhole();
    const auto later = grab(0, 0, 800, 600);
    EXPECT_GT(differingPixels(first, later), 300) << "the core turned";

    zylDefineThingFPS("modelo", 0);
    runFor(200);
    renderWhole();
    EXPECT_EQ(differingPixels(later, grab(0, 0, 800, 600)), 0) << "fps 0 holds the scene and its model";
    zylDefineThingFPS("modelo", 30);
    zylDefineThingFPS("giro", 0);   // a node's name reaches its model's clock
    runFor(200);
    renderWhole();
    EXPECT_EQ(differingPixels(later, grab(0, 0, 800, 600)), 0) << "fps 0 on the node holds it";
    zylDefineThingFPS("giro", 30);

    zylEnableAnimRegion("at4");
    renderWhole();
    const auto atFour = grab(0, 0, 800, 600);
    zylEnableAnimRegion("at9");
    renderWhole();
    EXPECT_GT(differingPixels(atFour, grab(0, 0, 800, 600)), 300);
    zylEnableAnimRegion("at4");
    renderWhole();
    EXPECT_EQ(differingPixels(atFour, grab(0, 0, 800, 600)), 0) << "the same scene time, the same pose";

    zylSetActiveCamera("vuelo");
    renderWhole();
    const auto flying = grab(0, 0, 800, 600);
    zylEnableAnimRegion("at9");
    renderWhole();
    EXPECT_GT(differingPixels(flying, grab(0, 0, 800, 600)), 5000) << "the keyed flight moved the camera";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneEngine, RegionsShowAndHideTheNodesOfAModel) {
    load("<scene name=\"modelo\" background=\"0 0 0\"><model file=\"models/vuelo.gltf\" fps=\"0\" />"
         "<region name=\"sin\" hide=\"giro\" /><region name=\"con\" show=\"giro\" /></scene>");
    zylSetActiveCamera("Camera01");
    renderWhole();
    const auto whole = grab(0, 0, 800, 600);
    zylEnableAnimRegion("sin");
    renderWhole();
    EXPECT_GT(differingPixels(whole, grab(0, 0, 800, 600)), 1000) << "the core and its moon are gone";
    zylEnableAnimRegion("con");
    renderWhole();
    EXPECT_EQ(differingPixels(whole, grab(0, 0, 800, 600)), 0);
}

TEST_F(SceneEngine, GlowPassShowsTheEmissiveParts) {
    load("<scene name=\"modelo\" background=\"0 0 0\"><model file=\"models/vuelo.gltf\" fps=\"0\" /></scene>");
    zylSetActiveCamera("Camera01");
    testing_support::clearTo(0, 0, 0);
    renderWhole(1);
    int shining = 0;
    const auto picture = grab(0, 0, 800, 600);
    for (size_t i = 0; i + 2 < picture.size(); i += 3) shining += picture[i] > 40;
    EXPECT_GT(shining, 200) << "the glowing core";
    EXPECT_LT(shining, 800 * 600 / 4) << "the floor and columns stay black";
}

// simple_skin.gltf: a strip two units tall (its skin puts it half a unit left of its node) whose
// upper bone bends it over 5.5 s.
TEST_F(SceneEngine, SkinnedMeshBendsWithItsBones) {
    NEED_TEST_MODELS();
    testing::internal::CaptureStderr();
    load(sceneWith("<model name=\"piel\" file=\"" + intoShow(TEST_MODELS + "glTF2/simple_skin/simple_skin.gltf") + "\" lit=\"0\" "
                   "pos=\"0 -1 0\" /><region name=\"quieto\" from=\"0\" to=\"0.2\" />"
                   "<region name=\"doblado\" from=\"1.5\" to=\"1.7\" />"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    zylSetActiveCamera("front");
    zylEnableAnimRegion("quieto");
    renderWhole();
    EXPECT_FALSE(near(rgbAt(400, 300), {255, 0, 0})) << "the strip at rest";
    const auto rest = grab(0, 0, 800, 600);
    zylEnableAnimRegion("doblado");
    renderWhole();
    EXPECT_GT(differingPixels(rest, grab(0, 0, 800, 600)), 2000) << "the upper bone bent the strip";
    zylEnableAnimRegion("quieto");
    renderWhole();
    EXPECT_EQ(differingPixels(rest, grab(0, 0, 800, 600)), 0);
}

// 3DS files of a box (Box01, about 70 x 48 x 39 units, its middle near (10, 18, 0) once stood
// up) and a camera Camera01 aimed at a target of its own: TargetCameraAnim.3ds flies the camera
// past the box while its target moves, CameraRollAnim.3ds rolls it by 77 degrees over 4.8 s.
// The box shows through a camera made for every scene (the scene's framing) and through the
// file's camera all along its flight.
TEST_F(SceneEngine, ThreeDsBoxShowsThroughTheScenesFramingAndItsOwnCamera) {
    NEED_TEST_MODELS();
    struct Share {
        double box = 0, background = 0;
    };
    auto shares = [](int x, int y, int w, int h) {
        const auto p = grab(x, y, w, h);
        Share s;
        for (size_t i = 0; i + 2 < p.size(); i += 3) {
            s.box += p[i] < 60 && p[i + 2] > 40;   // the box's grey of 0.3 times blue
            s.background += p[i] > 200 && p[i + 2] < 60;
        }
        s.box /= double(w * h), s.background /= double(w * h);
        return s;
    };
    const auto scene = [&](const std::string& file, const std::string& from) {
        return "<scene name=\"caja\" background=\"1 0 0\" center=\"10 18 0\" radius=\"40\">"
               "<model name=\"m\" file=\"" + intoShow(TEST_MODELS + "3DS/" + file) + "\" lit=\"0\" color=\"0 0 1\" />"
               "<region name=\"r\" from=\"" + from + "\" to=\"9\" /></scene>"
               "<camera name=\"marco\" path=\"fixed\" pos=\"0.3 0.5 2.5\" target=\"0 0 0\" />";
    };
    testing::internal::CaptureStderr();
    load(scene("TargetCameraAnim.3ds", "0"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(zylGetThingType("Camera01"), ZYL_THING_CAMERA);
    zylSetActiveCamera("marco");
    renderWhole();
    EXPECT_TRUE(near(rgbAt(400, 300), {0, 0, 76})) << "the scene's framing: the box fills the middle";
    EXPECT_GT(shares(0, 0, 800, 600).background, 0.1);

    struct Case {
        const char* file;
        const char* at;   // seconds
    };
    for (const Case& c : {Case{"TargetCameraAnim.3ds", "0"}, {"TargetCameraAnim.3ds", "1"}, {"TargetCameraAnim.3ds", "2"},
                          {"TargetCameraAnim.3ds", "2.9"}, {"CameraRollAnim.3ds", "0"}, {"CameraRollAnim.3ds", "4.7"}}) {
        load(scene(c.file, c.at));
        zylSetActiveCamera("Camera01");
        zylEnableAnimRegion("r");
        renderWhole();
        const Share whole = shares(0, 0, 800, 600);
        EXPECT_GT(whole.box, 0.05) << c.file << " through Camera01 at " << c.at << " s";
        EXPECT_GT(whole.background, 0.05) << c.file << " through Camera01 at " << c.at << " s";
    }
    // At the start the camera stands level with the box's foot, its target beside the box's
    // left side: the box fills the upper right of the picture and nothing of the lower left.
    load(scene("TargetCameraAnim.3ds", "0"));
    zylSetActiveCamera("Camera01");
    zylEnableAnimRegion("r");
    renderWhole();
    EXPECT_GT(shares(420, 320, 380, 280).box, 0.9) << "upper right";
    EXPECT_GT(shares(0, 0, 380, 280).background, 0.9) << "lower left";
    // The roll turns the picture.
    load(scene("CameraRollAnim.3ds", "0"));
    zylEnableAnimRegion("r");
    renderWhole();
    const auto level = grab(0, 0, 800, 600);
    load(scene("CameraRollAnim.3ds", "4.7"));
    zylEnableAnimRegion("r");
    renderWhole();
    EXPECT_GT(differingPixels(level, grab(0, 0, 800, 600)), 20000) << "rolled";
}

// Every malformed, empty or unsupported file: one message naming the file and the script line;
// the rest of the scene is read and drawn.
TEST_F(SceneEngine, BadModelFilesAreReportedAndTheSceneGoesOn) {
    NEED_TEST_MODELS();
    std::vector<std::string> files = {"/nonexistent/model.glb", DEMO_SOURCE_DIR "/README.md"};
    for (const char* name : {"OutOfMemory.off", "empty.3ds", "empty.ase", "empty.lwo", "empty.md5mesh", "empty.obj",
                             "empty.off", "empty.ply", "empty.raw", "empty.smd", "empty.x", "emptyIrrMesh.xml",
                             "malformed.obj"})
        files.push_back(intoShow(TEST_MODELS + "invalid/" + name));
    for (const char* name : {"IndexOutOfRange/AllIndicesOutOfRange.gltf", "MissingBin/BoxTextured.gltf",
                             "RecursiveNodes/RecursiveNodes.gltf", "wrongTypes/badArray.gltf", "wrongTypes/badNumber.gltf",
                             "SchemaFailures/sceneWrongType.gltf", "TestNoRootNode/NoScene.gltf"})
        files.push_back(intoShow(TEST_MODELS + "glTF2/" + name));
    for (const std::string& file : files) {
        testing::internal::CaptureStderr();
        load("<scene name=\"s\" background=\"1 0 0\">\n<model name=\"malo\" file=\"" + file +
             "\" />\n<object kind=\"box\" size=\"2\" color=\"0 0 1\" lit=\"0\" />"
             "<camera name=\"front\" path=\"fixed\" pos=\"0 0 6\" target=\"0 0 0\" /></scene>");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("line 6"), std::string::npos) << file << ": " << err;
        EXPECT_NE(err.find(file), std::string::npos) << err;
        EXPECT_EQ(zylGetThingType("s"), ZYL_THING_SCENE) << file;
        renderWhole();
        EXPECT_TRUE(near(rgbAt(400, 300), {0, 0, 255})) << "the rest of the scene draws: " << file;
    }
    // Read but not quite as written: drawn, with a message where something is left out.
    for (const char* name : {"invalid/malformed2.obj", "glTF2/IndexOutOfRange/IndexOutOfRange.gltf",
                             "glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb"}) {
        load(sceneWith("<model file=\"" + intoShow(TEST_MODELS + name) + "\" />"));
        renderWhole();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << name;
    }
}

// Small files of our own: what a file has that cannot be used is reported, and the rest drawn.
TEST_F(SceneEngine, WhatAFileCannotUseIsReportedAndTheRestDrawn) {
    const std::string triangle = "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0.5 1\nf 1/1 2/2 3/3\n";
    struct Case {
        const char* obj;
        const char* mtl;
        const char* message;
    };
    const Case cases[] = {
        {"o a_name_much_longer_than_thirty_one_characters\n", nullptr, "longer than 31 characters"},
        {"mtllib pintado.mtl\nusemtl pintado\n", "newmtl pintado\nKd 0 0 1\nmap_Kd no_such_picture.png\n",
         "no_such_picture.png"},
    };
    for (const Case& c : cases) {
        testing_support::writeFile(scratchFile("propio.obj"), std::string(c.obj) + triangle);
        if (c.mtl) testing_support::writeFile(scratchFile("pintado.mtl"), c.mtl);
        testing::internal::CaptureStderr();
        load(sceneWith("<model file=\"propio.obj\" lit=\"0\" />"));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("propio.obj"), std::string::npos) << err;
        zylSetActiveCamera("front");
        renderWhole();
        EXPECT_FALSE(near(rgbAt(400, 280), {255, 0, 0})) << "the triangle is drawn: " << c.message;
    }
}

}  // namespace
}  // namespace scenetest
