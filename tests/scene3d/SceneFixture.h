// Shared by the scene engine's tests: a script written by the test, the engine started on the
// test window's context, and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "scene3d/zylEngine.h"
#include "support/TestSupport.h"

namespace scenetest {

// Wraps an engine3D body in a whole project script.
inline std::string projectWith(const std::string& engine3D) {
    return "<?xml version=\"1.0\" ?>\n<demoproject>\n  <engineDEMO name=\"t\" starttime=\"0\" />\n"
           "  <engine3D>\n" + engine3D + "\n  </engine3D>\n</demoproject>\n";
}

// Two small scenes, seen in an 800 x 600 window: "red" holds a blue block in front of camera
// "front" (camera "away" looks past it), a white fountain "spray", a hidden block "spare" that
// region "reveal" shows, and a knot "pepe" that spins; "night" has a shining lamp beside a
// dull rock on grey, for the glow pass.
inline const char* TWO_SCENES = R"(
    <scene name="red" background="1 0 0" radius="3">
      <object kind="box" name="block" size="2" color="0 0 1" lit="0" />
      <object kind="box" name="spare" size="1" pos="-2.2 0 0" color="0 1 0" lit="0" hidden="1" />
      <object kind="knot" name="pepe" radius="1" tube="0.2" pos="2.4 1.4 0" spin="0 90 40" color="1 1 0" color2="0 1 1" />
      <emitter name="spray" shape="fountain" pos="0 -1.6 2" dir="0 1 0" speed="0.2" spread="0.05"
               gravity="0" rate="400" life="0.25" size="0.5" sizeend="0.5" color="1 1 1" on="0" />
      <camera name="front" path="fixed" pos="0 0 6" target="0 0 0" />
      <camera name="away" path="fixed" pos="0 0 -6" target="0 0 -30" />
      <region name="reveal" show="spare" />
      <region name="replay" from="1" to="2" />
    </scene>
    <scene name="night" background="0.5 0.5 0.5" ambient="1">
      <object kind="sphere" name="lamp" radius="1" pos="-1.5 0 0" color="1 1 1" lit="0" glow="1" />
      <object kind="sphere" name="rock" radius="1" pos="1.5 0 0" color="1 1 1" lit="0" />
      <camera name="look" path="fixed" pos="0 0 6" target="0 0 0" />
    </scene>
    <camera name="roam" path="orbit" speed="40" />
    <region name="anywhere" from="0" to="3" />
)";

class SceneEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::ensureGlWindow()) << "needs a display: run under Xvfb";
        testing_support::clearTo(0, 0, 0);
        // Scripts name model files beside them, as the staged show does (models/vuelo.gltf): a
        // copy, as a link out of the show's folder is refused.
        std::error_code ignored;
        std::filesystem::copy(DEMO_STAGE_DIR "/models", dir_.file("models"), std::filesystem::copy_options::recursive, ignored);
        zylInitFrameWork();
    }
    void TearDown() override { zylKill(); }

    // Writes a project script with this engine3D body and has the engine read it.
    void load(const std::string& engine3D) {
        const std::string file = dir_.file("demotest.xml");
        testing_support::writeFile(file, projectWith(engine3D));
        zylParseXMLScript(file.c_str());
    }
    std::string scratchFile(const std::string& name) const { return dir_.file(name); }
    // A model file from elsewhere (assimp-testmodels) copied with its folder into the show's
    // folder, as a show carries its models; returns the name the script gives it.
    std::string intoShow(const std::string& file) const {
        namespace fs = std::filesystem;
        const fs::path source(file);
        const std::string folder = source.parent_path().filename().string();
        std::error_code ignored;
        fs::copy(source.parent_path(), dir_.file(folder), fs::copy_options::recursive | fs::copy_options::skip_existing, ignored);
        return folder + "/" + source.filename().string();
    }

private:
    testing_support::ScratchDir dir_;
};

using Rgb = std::array<int, 3>;

inline Rgb rgbAt(int x, int y) {
    const auto p = testing_support::readPixel(x, y);
    return {p[0], p[1], p[2]};
}

inline bool near(Rgb a, Rgb b, int tolerance = 12) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// The back buffer's pixels inside a rectangle, RGB.
inline std::vector<unsigned char> grab(int x, int y, int w, int h) {
    std::vector<unsigned char> out(size_t(w) * size_t(h) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, out.data());
    return out;
}

inline int differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
        if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24) ++n;
    return n;
}

// Renders the current scene over the whole window.
inline void renderWhole(int mode = 0) {
    zylDefineViewRect(0, 0, 800, 600, 800.0f / 600.0f);
    zylRender(mode);
}

}  // namespace scenetest
