// zylSetParam: the names a track may give and what each does to the picture, and NaN handing
// the parameter back to the script.
#include "SceneFixture.h"

#include <cmath>

using namespace scenetest;

namespace {

TEST_F(SceneEngine, SetParamAnswersWhetherTheNameReachesAThing) {
    load(TWO_SCENES);
    struct Case {
        const char* name;
        int reaches;
    };
    const Case cases[] = {
        {"cam:front.fov", 1},   {"cam:roam.roll", 1},    {"cam:front.zoom", 0}, {"cam:nobody.x", 0},
        {"obj:block.x", 1},     {"obj:pepe.scale", 1},   {"obj:block.size", 0}, {"emit:spray.rate", 1},
        {"emit:block.rate", 0}, {"scene:red.speed", 1},  {"scene:red.rate", 0}, {"shader:red.speed", 0},
        {"red.speed", 0},       {"cam:.fov", 0},         {"cam:front", 0},      {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(zylSetParam(c.name, NAN), c.reaches) << c.name;
    EXPECT_EQ(zylSetParam(nullptr, 1), 0);
    EXPECT_EQ(zylSetParam("obj:block.x", INFINITY), 0);
}

// The blue block fills the middle of camera "front" over the red background: each setting
// moves it out (or, with a narrow view, over the corner), and NaN puts it back.
TEST_F(SceneEngine, EachParameterChangesThePictureAndNaNPutsItBack) {
    load(TWO_SCENES);
    zylEnableScene("red");
    zylSetActiveCamera("front");
    const Rgb blue = {0, 0, 255}, red = {255, 0, 0};
    struct Case {
        const char* name;
        float value;
        int x, y;
        Rgb before, after;
    };
    const Case cases[] = {
        {"obj:block.x", 10, 400, 300, blue, red},       {"obj:block.ry", 45, 288, 300, red, blue},
        {"obj:block.scale", 0.05f, 400, 250, blue, red}, {"cam:front.y", 10, 400, 300, blue, red},
        {"cam:front.fov", 5, 20, 20, red, blue},         {"cam:front.roll", 45, 270, 300, red, blue},
    };
    for (const Case& c : cases) {
        renderWhole();
        EXPECT_TRUE(near(rgbAt(c.x, c.y), c.before)) << c.name << " before";
        ASSERT_EQ(zylSetParam(c.name, c.value), 1) << c.name;
        renderWhole();
        EXPECT_TRUE(near(rgbAt(c.x, c.y), c.after)) << c.name << " set";
        zylSetParam(c.name, NAN);
        renderWhole();
        EXPECT_TRUE(near(rgbAt(c.x, c.y), c.before)) << c.name << " given back";
    }
}

}  // namespace
