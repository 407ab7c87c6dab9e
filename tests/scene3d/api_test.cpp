// The calls' contract: thing types, harmless unknown names and out-of-order calls, and what a
// missing or broken script section leaves behind.
#include <ostream>
#include <string>

#include "SceneFixture.h"

namespace scenetest {
namespace {

// Names are matched exactly: "Red" misses the scene "red", and neither the empty name nor a
// 40-character name finds anything.
TEST_F(SceneEngine, ThingTypesFollowTheScript) {
    load(TWO_SCENES);
    // Kept in a named string so that its c_str() stays valid while the table below is read.
    const std::string tooLong(40, 'x');
    const struct {
        const char* name;
        int type;
    } cases[] = {
        {"red", ZYL_THING_SCENE},    {"night", ZYL_THING_SCENE},    {"front", ZYL_THING_CAMERA},
        {"roam", ZYL_THING_CAMERA},  {"spray", ZYL_THING_EMITTER},  {"reveal", ZYL_THING_ANIM_REGION},
        {"anywhere", ZYL_THING_ANIM_REGION}, {"pepe", ZYL_THING_OBJECT}, {"block", ZYL_THING_OBJECT},
        {"Red", ZYL_THING_NONE},     {"", ZYL_THING_NONE},          {tooLong.c_str(), ZYL_THING_NONE},
    };
    for (const auto& c : cases) EXPECT_EQ(zylGetThingType(c.name), c.type) << c.name;
    // A null name is answered with ZYL_THING_NONE, the same as a name that is not there.
    EXPECT_EQ(zylGetThingType(nullptr), ZYL_THING_NONE);
}

TEST_F(SceneEngine, LongNamesAreCutToThirtyOneCharacters) {
    testing::internal::CaptureStderr();
    load(R"(<scene name="abcdefghijklmnopqrstuvwxyz0123456789" />)");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("longer than 31"), std::string::npos) << err;
    // The script's name has 36 characters. The first 31 (the 26 letters and 0 to 4) become the
    // scene's name, and the full name no longer finds it.
    EXPECT_EQ(zylGetThingType("abcdefghijklmnopqrstuvwxyz01234"), ZYL_THING_SCENE);
    EXPECT_EQ(zylGetThingType("abcdefghijklmnopqrstuvwxyz0123456789"), ZYL_THING_NONE);
}

// Every call that takes a name, with names that mean nothing.
void callEverythingWith(const char* name) {
    zylEnableScene(name);
    zylSetActiveCamera(name);
    zylEnableEmitter(name, 1);
    zylEnableAnimRegion(name);
    zylDefineThingFPS(name, 12.0f);
    zylSetFrameSpeed(name, 4);
    zylSetFrameHoop(name, 5);
    (void)zylGetThingType(name);
}

// Every name-taking call made with unknown, empty, null and over-long names must leave the drawn
// picture pixel for pixel as it was.
TEST_F(SceneEngine, UnknownNamesChangeNothing) {
    load(TWO_SCENES);
    zylEnableScene("red");
    zylSetActiveCamera("away");
    renderWhole();
    // The reference picture covers the whole 800 by 600 window, taken after the scene and camera
    // are set.
    const auto before = grab(0, 0, 800, 600);
    const std::string tooLong(300, 'q');
    testing::internal::CaptureStderr();
    for (const char* name : {"nothing", "", "TEST002", tooLong.c_str()}) callEverythingWith(name);
    callEverythingWith(nullptr);
    // find and rfind below agree only when the quoted name occurs at most once (both npos if
    // never), so a second report of "nothing" fails the test.
    callEverythingWith("nothing");   // a second time: already reported
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("\"nothing\""), err.rfind("\"nothing\"")) << "each unknown name is reported once: " << err;
    renderWhole();
    EXPECT_EQ(differingPixels(before, grab(0, 0, 800, 600)), 0);
}

TEST_F(SceneEngine, CallsBeforeInitAndAfterKillDoNothing) {
    // Killed first, so every call in the loop meets an engine that is not there.
    zylKill();   // the fixture's engine
    // In the second round every call follows a zylKill on an already killed engine, so calls after
    // a repeated kill are tried too.
    for (int round = 0; round < 2; ++round) {
        zylSetInterActive(1);
        zylParseXMLScript("no-such-file.xml");
        zylPreCacheAll();
        callEverythingWith("red");
        zylDefineViewRect(0, 0, 800, 600, 1.3f);
        zylRender(0);
        zylRender(1);
        zylUpdate();
        zylEnableCameraHit();
        EXPECT_EQ(zylGetThingType("red"), ZYL_THING_NONE);
        zylKill();
    }
    // None of the calls on a dead engine may leave a GL error behind.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Start again: a killed engine can be made anew, and kill is safe twice.
    zylInitFrameWork();
    load(TWO_SCENES);
    EXPECT_EQ(zylGetThingType("red"), ZYL_THING_SCENE);
    zylKill();
    zylKill();
    zylInitFrameWork();   // for the fixture's TearDown
}

// The show hands over the text it read once: the engine reads that, not the file of the name
// (which may be half-way through a save); a text that does not parse reads as no scenes.
TEST_F(SceneEngine, ReadsTheTextHandedOverNotTheFile) {
    load(TWO_SCENES);
    const std::string file = scratchFile("demotest.xml");
    // The file on disk is cut off mid-attribute. Had the engine read the file rather than the
    // text, "dawn" would not appear.
    testing_support::writeFile(file, "<demoproject><engine3D><scene name=\"ha");   // a save under way
    const std::string text = projectWith(R"(<scene name="dawn"><object kind="box" name="b" size="1"/></scene>)");
    zylParseXMLText(file.c_str(), text.data(), text.size());
    EXPECT_EQ(zylGetThingType("dawn"), ZYL_THING_SCENE);
    // "red" from the earlier load is gone, so a read replaces all the things it had, not only some
    // of them.
    EXPECT_EQ(zylGetThingType("red"), ZYL_THING_NONE);
    testing::internal::CaptureStderr();
    // Half the text stops in the middle of the project, so it cannot parse. The message must still
    // name the file passed alongside.
    zylParseXMLText(file.c_str(), text.data(), text.size() / 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("demotest.xml"), std::string::npos) << err;
    // A failed read empties the engine; it does not keep the last good text's scenes.
    EXPECT_EQ(zylGetThingType("dawn"), ZYL_THING_NONE);
}

struct BrokenCase {
    const char* what;
    const char* text;       // the whole file; null: no file at all
    const char* message;    // part of the line on standard error
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.what; }

class BrokenScript : public SceneEngine, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenScript, GivesAClearMessageAndAnEmptyEngineThatDrawsNothing) {
    load(TWO_SCENES);
    // Ensures there was something to lose, so the NONE check below shows that the broken read
    // emptied the engine.
    ASSERT_EQ(zylGetThingType("red"), ZYL_THING_SCENE);
    const BrokenCase& c = GetParam();
    const std::string file = scratchFile("broken.xml");
    if (c.text) testing_support::writeFile(file, c.text);
    testing::internal::CaptureStderr();
    zylParseXMLScript(file.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    // Each case's message carries "zylEngineFW" as well as its own part.
    EXPECT_NE(err.find("zylEngineFW"), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(zylGetThingType("red"), ZYL_THING_NONE);

    // A flash drawn before the engine stays: an empty engine draws nothing, in either pass.
    testing_support::clearTo(1, 1, 1);
    zylEnableScene("red");
    // The probe at (150, 150) lies inside this rectangle and the one at (50, 50) outside it. Both
    // must keep the white cleared before.
    zylDefineViewRect(100, 100, 200, 100, 1.0f);
    // Mode 0 and mode 1 are both tried, each followed by an update, and neither may draw.
    for (int mode : {0, 1}) {
        zylRender(mode);
        zylUpdate();
        EXPECT_TRUE(near(rgbAt(150, 150), {255, 255, 255})) << "inside the rectangle, mode " << mode;
        EXPECT_TRUE(near(rgbAt(50, 50), {255, 255, 255})) << "outside, mode " << mode;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScript,
    testing::Values(BrokenCase{"missing", nullptr, "cannot read"},
                    BrokenCase{"malformed", "<demoproject><engine3D><scene name=\"a\"></engine3D>", "cannot read"},
                    BrokenCase{"no section", "<demoproject><engineDEMO /></demoproject>", "no <engine3D> section"},
                    BrokenCase{"no scene", "<demoproject><engine3D><scene /><thing /></engine3D></demoproject>",
                               "holds no usable scene"}),
    [](const testing::TestParamInfo<BrokenCase>& param) {
        // Test names may hold only letters, digits and underscores, so "no section" becomes
        // "no_section".
        std::string n = param.param.what;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST_F(SceneEngine, BadValuesAreReportedAndTheRestIsKept) {
    testing::internal::CaptureStderr();
    // Each bad line here carries one fault. The list below pairs each fault with part of its
    // message.
    load(R"(
      <scene name="s" background="0 0 1" colour="1 0 0">
        <object kind="blob" name="a" />
        <object kind="box" name="b" color="red" size="-3" />
        <object name="c" />
        <camera path="orbit" />
        <camera name="cam" path="spiral" fov="abc" />
        <region name="r" from="5" to="2" />
        <light />
      </scene>)");
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* part : {"unknown attribute \"colour\"", "kind=\"blob\" is none of", "color=\"red\" wants a colour",
                             "size=\"-3\" is outside", "has no kind", "has no name", "path=\"spiral\"",
                             "fov=\"abc\" is not a number", "is not after from", "unknown element"})
        EXPECT_NE(err.find(part), std::string::npos) << part << "\n" << err;
    // Things with bad attribute values are kept ("b" despite its colour and size, "cam" despite
    // its path and fov, "r" despite from and to). Only "a", whose kind is unknown, is dropped.
    EXPECT_EQ(zylGetThingType("s"), ZYL_THING_SCENE);
    EXPECT_EQ(zylGetThingType("b"), ZYL_THING_OBJECT);
    EXPECT_EQ(zylGetThingType("a"), ZYL_THING_NONE);
    EXPECT_EQ(zylGetThingType("cam"), ZYL_THING_CAMERA);
    EXPECT_EQ(zylGetThingType("r"), ZYL_THING_ANIM_REGION);
    zylEnableScene("s");
    renderWhole();
    // The corner shows the valid background "0 0 1", so the unknown attribute beside it did not
    // spoil the scene.
    EXPECT_TRUE(near(rgbAt(5, 595), {0, 0, 255}));
}

TEST_F(SceneEngine, ReloadKeepsTheSelectedSceneWhenItStillExists) {
    load(TWO_SCENES);
    zylEnableScene("night");
    // Reading the same script again while "night" is selected; the grey corner shows the selection
    // survived.
    load(TWO_SCENES);
    renderWhole();
    EXPECT_TRUE(near(rgbAt(5, 5), {128, 128, 128}, 3)) << "still the grey scene";
}

}  // namespace
}  // namespace scenetest
