// Heavy sections the size of a real script: identical objects share their geometry, and past the
// read's budget the rest is refused with a message naming the line, while the show goes on.
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "SceneFixture.h"

namespace scenetest {
namespace {

// `count` elements made by `element(i)`, one a line, `perScene` to a scene, seen by camera "c"
// (for every scene: in scene units, 6 each).
template <class Make>
std::string heavySection(int count, int perScene, Make element) {
    std::ostringstream s;
    s << "<camera name=\"c\" path=\"fixed\" pos=\"0 5 5\" target=\"0 0 0\" />\n";
    for (int i = 0; i < count; ++i) {
        if (i % perScene == 0) s << (i ? "</scene>\n" : "") << "<scene name=\"s" << i / perScene << "\" background=\"0 0 1\">\n";
        s << element(i) << "\n";
    }
    return s.str() + "</scene>\n";
}

std::string terrain(int i, bool ownSeed) {
    return "<object kind=\"terrain\" name=\"t" + std::to_string(i) + "\" count=\"96\" edges=\"1 1 1\"" +
           (ownSeed ? " seed=\"" + std::to_string(i) + "\"" : "") + " />";
}

struct HeavyCase {
    const char* what;
    std::string section;
    const char* message;    // the refusal (null: everything fits)
    const char* lastThing;  // named by the section's last element
};

void PrintTo(const HeavyCase& c, std::ostream* out) { *out << c.what; }

std::vector<HeavyCase> heavyCases() {
    return {
        {"alike_terrains", heavySection(541, 64, [](int i) { return terrain(i, false); }), nullptr, "t540"},
        {"terrains_of_their_own", heavySection(541, 64, [](int i) { return terrain(i, true); }),
         "3D geometry would pass", "t540"},
        {"emitters_of_4096", heavySection(1024, 16, [](int i) {
             return "<emitter name=\"e" + std::to_string(i) + "\" rate=\"2000\" life=\"60\" />";
         }), "particles; skipped", "e1023"},
    };
}

struct Reported {
    int line;
    std::string text;
};

class HeavySection : public SceneEngine, public testing::WithParamInterface<HeavyCase> {};

TEST_P(HeavySection, IsReadWithinTheBudgetAndTheShowGoesOn) {
    const HeavyCase& c = GetParam();
    const std::string file = scratchFile("demotest.xml");
    testing_support::writeFile(file, projectWith(c.section));

    std::vector<Reported> reported;
    zylCheckXMLScript(file.c_str(), [](int line, int, const char* text, void* user) {
        static_cast<std::vector<Reported>*>(user)->push_back({line, text});
    }, nullptr, &reported);
    testing::internal::CaptureStderr();
    zylParseXMLScript(file.c_str());
    const std::string err = testing::internal::GetCapturedStderr();

    if (!c.message) {
        EXPECT_TRUE(reported.empty()) << reported.front().text;
        EXPECT_EQ(zylGetThingType(c.lastThing), ZYL_THING_OBJECT);
    } else {
        ASSERT_FALSE(reported.empty());
        const Reported& first = reported.front();
        EXPECT_NE(first.text.find(c.message), std::string::npos) << first.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("line " + std::to_string(first.line) + ":"), std::string::npos) << err;
        // The line named holds the first element refused: the one before it was kept.
        std::istringstream lines(projectWith(c.section));
        std::string text, before;
        for (int n = 1; n <= first.line && std::getline(lines, text); ++n)
            if (n < first.line && text.find(" name=\"") != std::string::npos && text.find("<scene") == std::string::npos) before = text;
        const auto nameIn = [](const std::string& line) {
            const size_t at = line.find(" name=\"") + 7;
            return line.substr(at, line.find('"', at) - at);
        };
        ASSERT_NE(text.find(" name=\""), std::string::npos) << text;
        EXPECT_EQ(zylGetThingType(c.lastThing), ZYL_THING_NONE);
        EXPECT_EQ(zylGetThingType(nameIn(text).c_str()), ZYL_THING_NONE) << text;
        EXPECT_NE(zylGetThingType(nameIn(before).c_str()), ZYL_THING_NONE) << before;
    }

    // The first scene is drawn: sky at the top, and ground at the bottom where there is any.
    zylPreCacheAll();
    zylEnableScene("s0");
    zylSetActiveCamera("c");
    renderWhole();
    EXPECT_TRUE(near(rgbAt(400, 590), {0, 0, 255}));
    if (c.section.find("terrain") != std::string::npos) {
        EXPECT_FALSE(near(rgbAt(400, 20), {0, 0, 255}));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Cases, HeavySection, testing::ValuesIn(heavyCases()),
                         [](const testing::TestParamInfo<HeavyCase>& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace scenetest
