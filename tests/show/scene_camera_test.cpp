// A scene chosen by a key while another scene's camera is chosen is seen wholly through its own
// first camera: nothing of the other view is left anywhere in the picture.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

#include "ShowRunner.h"

namespace {

// "red" is seen through "front" from the start; key 2 chooses "green", whose own camera "near"
// sees a yellow block filling the middle, on green.
const char* kScript = R"(<?xml version="1.0" ?>
<demoproject>
<engineDEMO name="Cameras" starttime="0" mp3="1" music="music/lumo.ogg" loadactions="1" interactive="1">
<FX type="3d" name="red" start="0" end="0.1"/>
<FX type="3d" name="front" start="0" end="0.1"/>
</engineDEMO>
<engine2D/>
<engine3D>
  <scene name="red" background="1 0 0" radius="3">
    <object kind="box" name="block" size="2" color="0 0 1" lit="0" />
    <camera name="front" path="fixed" pos="0 0 6" target="0 0 0" />
  </scene>
  <scene name="green" background="0 1 0" radius="3">
    <object kind="box" name="lid" size="2" color="1 1 0" lit="0" />
    <camera name="near" path="fixed" pos="0 0 3" target="0 0 0" />
  </scene>
</engine3D>
<greetings lang="en"/>
<keys>
  <key name="2" action="scene" target="green"/>
</keys>
</demoproject>
)";

TEST(SceneCamera, AChosenSceneIsSeenWhollyThroughItsOwnCamera) {
    ShowRunner show;
    testing_support::writeFile(show.file("cameras.xml"), kScript);
    show.start({"--script", "cameras.xml", "--windowed", "--lang", "en"});
    const unsigned long window = show.findWindow("Cameras", 60);
    ASSERT_NE(window, 0u) << show.errors();
    auto red = [&](int x, int y) {
        const auto p = show.pixel(window, x, y);
        return p[0] > 200 && p[1] < 60 && p[2] < 60;
    };
    ASSERT_TRUE(waitFor([&] { return red(20, 20); }, 60)) << show.errors();
    show.tap(window, '2');
    ASSERT_TRUE(waitFor([&] { return !red(20, 20); }, 30)) << show.errors();
    show.save(window, "scene_camera_green");
    // The middle is the yellow block seen from near by; no pixel anywhere keeps the red view.
    const auto middle = show.meanColour(window, 360, 260, 80, 80);
    EXPECT_GT(middle[0], 200);
    EXPECT_GT(middle[1], 200);
    EXPECT_LT(middle[2], 60);
    int redPixels = 0;
    for (int y = 0; y < 600; y += 4)
        for (int x = 0; x < 800; x += 4) redPixels += red(x, y) ? 1 : 0;
    EXPECT_EQ(redPixels, 0) << "a part of the picture still shows the other scene's view";
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

}  // namespace
