// What the direct mode hides: a table of small timelines over the same objects and scenes, each
// with the warning it must bring (on the line of the entry) or none.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "RunChecker.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ScratchDir;

// "sky" paints a background and is the first scene, so it is on screen before any 3D entry;
// "clear" paints none; "mist" paints a half-transparent one.
const char kScript[] = R"(<?xml version="1.0" ?>
<demoproject>
  <engineDEMO name="T" starttime="0" loadactions="1" interactive="0">
%s
  </engineDEMO>
  <engine2D>
    <object name="white" class="flash" fadein="0.5" fadeout="0.03"/>
    <object name="under" class="skin" z="5" fadein="0.1" fadeout="0.1"/>
    <object name="over" class="skin" z="20" fadein="0.1" fadeout="0.1"/>
    <object name="zero" class="skin" z="0" fadein="0.1" fadeout="0.1"/>
    <object name="sixteen" class="skin" z="16" fadein="0.1" fadeout="0.1"/>
    <object name="trail" class="layer">
      <layer z="0" xres="64" yres="64" blenda="4" blendb="5" blendc="4" blendd="5" blur="0.8" strenght="1.0"/></object>
  </engine2D>
  <engine3D>
    <scene name="sky" background="0.1 0.1 0.3"><object kind="sphere" name="ball"/></scene>
    <scene name="clear" background="none"><object kind="sphere" name="cube"/></scene>
    <scene name="mist" background="0 0 0 0.5"><object kind="sphere" name="drop"/></scene>
  </engine3D>
</demoproject>
)";

// Builds one <FX> line for the %s slot of kScript, indented four spaces and ending in a newline.
// An empty cls leaves out the class attribute. extra goes in as written after end, so it must
// begin with a space, as " fps=\"10\"" does. Example: fx("3d", "", "sky", "0", "0") gives `    <FX
// type="3d" name="sky" start="0" end="0"/>`.
std::string fx(const char* type, const char* cls, const char* name, const char* start, const char* end,
               const char* extra = "") {
    std::string e = std::string("    <FX type=\"") + type + "\"";
    if (*cls) e += std::string(" class=\"") + cls + "\"";
    return e + " name=\"" + name + "\" start=\"" + start + "\" end=\"" + end + "\"" + extra + "/>\n";
}
// Scene, skin and layer entries start and end at the same time. Flash always plays the object
// "white" and takes its own end time.
std::string scene(const char* name, const char* at) { return fx("3d", "", name, at, at); }
std::string flash(const char* at, const char* end) { return fx("2d", "flash", "white", at, end); }
std::string skin(const char* name, const char* at) { return fx("2d", "skin", name, at, at); }
std::string layer(const char* at) { return fx("2d", "layer", "trail", at, at); }

struct Case {
    const char* name;
    std::string timeline;
    const char* says;   // null: no warning about the direct mode
    const char* at;     // what the warned line holds
};

const Case kCases[] = {
    {"FlashUnderTheFirstScene", flash("1", "1.3"),
     "flash 'white' plays at 1 while the scene 'sky' (line 17), which paints a background, is on screen in the "
     "direct mode: flashes are drawn under the scene, so it is hidden; use a skin at z 17-30",
     "name=\"white\""},
    {"FlashOverASceneWithoutBackground", scene("clear", "0") + flash("1", "1.3"), nullptr, nullptr},
    {"FlashInTheLayeredMode", layer("0.5") + flash("1", "1.3"), nullptr, nullptr},
    {"FlashAfterTheLayersGo", layer("0.5") + layer("0.8") + flash("1", "1.3"), "flash 'white' plays at 1",
     "name=\"white\""},
    {"FlashWhileRenderingToTexture", fx("2d", "r2txt", "card", "0.5", "0.5") + flash("1", "1.3"), nullptr, nullptr},
    {"SceneComesDuringTheFlash", scene("clear", "0") + flash("1", "3") + scene("sky", "2"),
     "flash 'white' plays at 2 while the scene 'sky'", "name=\"white\""},
    {"SceneListedAfterAtTheSameTime", scene("clear", "0") + flash("1", "1.3") + scene("sky", "1"),
     "flash 'white' plays at 1 while the scene 'sky'", "name=\"white\""},
    {"SceneAfterTheFlash", scene("clear", "0") + flash("1", "1.3") + scene("sky", "2"), nullptr, nullptr},
    {"FrameRateEntryLeavesTheScene", scene("clear", "0") + fx("3d", "", "sky", "0.5", "0.5", " fps=\"10\"") +
     flash("1", "1.3"), nullptr, nullptr},
    {"TranslucentBackground", scene("mist", "0") + flash("1", "1.3"), "so it is dimmed to 0.5 of its strength",
     "name=\"white\""},
    {"EntryOutOfOrderWaits", scene("clear", "0") + scene("sky", "5") + flash("2", "2.3"),
     "flash 'white' plays at 5 while the scene 'sky'", "name=\"white\""},
    {"SkinUnderTheScene", skin("under", "1"),
     "skin 'under' (z 5) plays at 1 while the scene 'sky' (line 17), which paints a background, is on screen in the "
     "direct mode: skins 1-15 are drawn under the scene, so it is hidden; use z 17-30 to draw it over the scene",
     "name=\"under\""},
    {"SkinOverTheScene", skin("over", "1"), nullptr, nullptr},
    {"SkinZeroNeverDrawn", scene("clear", "0") + skin("zero", "1"),
     "skin 'zero' is at z 0, which the direct mode never draws, and plays at 1 in the direct mode: use z 17-30 to "
     "draw it over the scene (or 1-15 under it)",
     "name=\"zero\""},
    {"SkinSixteenNeverDrawn", skin("sixteen", "1"), "skin 'sixteen' is at z 16, which the direct mode never draws",
     "name=\"sixteen\""},
    {"SkinSixteenInTheLayeredMode", layer("0.5") + skin("sixteen", "1"), nullptr, nullptr},
};

// Lets gtest print a failing parameter by its name rather than as the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DirectMode : public ::testing::TestWithParam<Case> {};

TEST_P(DirectMode, WarnsAboutWhatItHides) {
    const Case& c = GetParam();
    ScratchDir dir;
    // The filled script must fit in 8192 bytes including the terminator, because snprintf cuts off
    // anything longer.
    char text[8192];
    std::snprintf(text, sizeof text, kScript, c.timeline.c_str());
    const std::string script = text;
    const std::string path = dir.file("demotest.xml");
    testing_support::writeFile(path, script);

    const std::string report = runChecker(path).text;

    std::istringstream lines(report);
    int aboutTheMode = 0;
    bool found = false;
    std::string expected;
    if (c.says) {
        const size_t at = script.find(c.at);
        int line = 1;
        for (size_t i = 0; i < at; ++i) line += script[i] == '\n';
        expected = path + ":" + std::to_string(line) + ": warning: ";
    }
    // Every line that mentions "direct mode" is counted, matching or not, so that an extra or
    // duplicated warning fails the count below. A line is the match only if it starts with
    // "path:line: warning: " and also contains says.
    for (std::string l; std::getline(lines, l);) {
        if (l.find("direct mode") == std::string::npos) continue;
        ++aboutTheMode;
        found = found || (c.says && l.rfind(expected, 0) == 0 && l.find(c.says) != std::string::npos);
    }
    // Exactly one direct-mode line may appear when a warning is expected, and none when says is
    // null.
    if (c.says) {
        EXPECT_TRUE(found) << "expected " << expected << "... " << c.says << "\ngot:\n" << report;
        EXPECT_EQ(aboutTheMode, 1) << report;
    } else {
        EXPECT_EQ(aboutTheMode, 0) << report;
    }
}

// Tests are named from Case::name, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Checker, DirectMode, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// An entry due before the one above it says that the timeline stalls until then.
TEST(TimelineOrder, AnEntryOutOfOrderSaysTheTimelineStalls) {
    ScratchDir dir;
    char text[8192];
    std::snprintf(text, sizeof text, kScript, (scene("clear", "0") + scene("sky", "5") + flash("2", "2.3")).c_str());
    const std::string path = dir.file("demotest.xml");
    testing_support::writeFile(path, text);
    const std::string report = runChecker(path).text;
    EXPECT_NE(report.find(path + ":6: warning: <FX> starts at 2, before the entry on line 5 (5): it waits for that one "
                                 "(the timeline plays in list order, so it and the entries after it stall until 5)"),
              std::string::npos)
        << report;
}

}  // namespace
