// The shipped section show/engine3d.xml: read without a single complaint, every name the show's
// keys use means what they expect, and every scene draws a picture of its own.
#include <set>
#include <string>

#include "SceneFixture.h"

namespace scenetest {
namespace {

// Reads the show section from the demo source tree. An empty string means the file could not be
// read, and the first test turns that into a failure.
std::string shippedSection() { return testing_support::readFile(DEMO_SOURCE_DIR "/show/engine3d.xml"); }

// Drops the XML declaration and comments before the root so the section can sit in a project.
std::string bodyOf(const std::string& file) {
    // Searching for the first opening tag and the last closing tag skips anything before the root,
    // such as the XML declaration and comments.
    const size_t at = file.find("<engine3D");
    const size_t end = file.rfind("</engine3D>");
    if (at == std::string::npos || end == std::string::npos) return "";
    // open is the '>' that ends the opening tag, so the root's attributes are dropped too. For
    // example, "<?xml?><engine3D v='1'><a/></engine3D>" gives "<a/>".
    const size_t open = file.find('>', at);
    return file.substr(open + 1, end - open - 1);
}

TEST_F(SceneEngine, ShippedSectionReadsCleanly) {
    const std::string section = shippedSection();
    ASSERT_FALSE(section.empty()) << "show/engine3d.xml is missing";
    // Everything the loader writes to stderr is kept, so even a single warning makes the
    // empty-string check fail.
    testing::internal::CaptureStderr();
    load(bodyOf(section));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
}

TEST_F(SceneEngine, ShippedSectionHasEveryNameTheKeysUse) {
    load(bodyOf(shippedSection()));
    // Each name is paired with the thing type zylGetThingType must report. A missing name, or one
    // of another kind, fails with the name printed.
    std::vector<std::pair<std::string, int>> names = {{"arbol", ZYL_THING_SCENE}, {"paseante", ZYL_THING_CAMERA},
                                                      {"Box01", ZYL_THING_EMITTER}, {"pepe", ZYL_THING_OBJECT},
                                                      {"modelo", ZYL_THING_SCENE}, {"vuelo", ZYL_THING_CAMERA}, {"giro", ZYL_THING_OBJECT}};
    // The padding keeps three digits: i = 2 gives "TEST002" and i = 10 gives "TEST010", matching
    // the scene list below.
    for (int i = 2; i <= 13; ++i) names.push_back({"TEST0" + std::string(i < 10 ? "0" : "") + std::to_string(i), ZYL_THING_SCENE});
    for (int i = 1; i <= 8; ++i) names.push_back({"Camera0" + std::to_string(i), ZYL_THING_CAMERA});
    for (int i = 1; i <= 6; ++i) names.push_back({"region" + std::to_string(i), ZYL_THING_ANIM_REGION});
    for (const auto& [name, type] : names) EXPECT_EQ(zylGetThingType(name.c_str()), type) << name;
}

TEST_F(SceneEngine, EveryShippedSceneDrawsItsOwnPicture) {
    load(bodyOf(shippedSection()));
    zylPreCacheAll();
    const char* scenes[] = {"arbol", "TEST002", "TEST003", "TEST004", "TEST005", "TEST006", "TEST007",
                            "TEST008", "TEST009", "TEST010", "TEST011", "TEST012", "TEST013", "modelo"};
    std::set<std::vector<unsigned char>> pictures;
    // The emitters are stepped ten times before any render, so particle scenes have something on
    // screen.
    for (int i = 0; i < 10; ++i) {
        zylUpdate();   // a little life in the emitters
    }
    for (const char* scene : scenes) {
        zylEnableScene(scene);
        // Each scene is seen through two cameras, so 14 scenes give 28 pictures.
        for (const char* camera : {"Camera01", "paseante"}) {
            zylSetActiveCamera(camera);
            // Clearing to black first means every lit pixel came from this render.
            testing_support::clearTo(0, 0, 0);
            zylDefineViewRect(0, 0, 800, 600, 1.3f);
            zylRender(0);
            const auto picture = grab(0, 0, 800, 600);
            int lit = 0;
            // The grab is read as packed RGB triples. A pixel counts as lit when its channels sum
            // to more than 24, and the threshold 800 * 600 / 50 = 9600 is 2% of the frame.
            for (size_t p = 0; p + 2 < picture.size(); p += 3) lit += picture[p] + picture[p + 1] + picture[p + 2] > 24;
            EXPECT_GT(lit, 800 * 600 / 50) << scene << " through " << camera << " shows almost nothing";
            // The set keeps only distinct buffers, so any two identical views leave it smaller
            // than 28.
            pictures.insert(picture);
            zylRender(1);
            // glGetError is read after both render calls, so an error from either is reported
            // under the scene's name.
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << scene;
        }
    }
    EXPECT_EQ(pictures.size(), 2 * std::size(scenes)) << "every scene and camera looks different";
}

}  // namespace
}  // namespace scenetest
