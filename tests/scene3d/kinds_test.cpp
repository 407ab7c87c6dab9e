// The kinds of object, one row each in the engine's table: every word the script may give is
// drawn with its defaults (and the shining ones glow), and the README's table of kinds lists
// exactly those words.
#include <fstream>
#include <set>
#include <sstream>

#include "SceneFixture.h"

namespace scenetest {
namespace {

struct KindCase {
    const char* word;
    bool shines;   // unlit light of its own: seen in the glow pass without a glow attribute
};

const KindCase KINDS[] = {
    {"knot", false},   {"torus", false},  {"tunnel", false}, {"terrain", false}, {"plane", false},
    {"sphere", false}, {"field", false},  {"cubes", false},  {"box", false},     {"tree", false},
    {"stars", true},   {"crystal", false}, {"helix", false}, {"figure", false},  {"tiles", true},
    {"disc", true},    {"beam", true},    {"grid", true},    {"shards", false},
};

// The words the engine knows, as its message for an unknown one lists them.
std::set<std::string> wordsTheEngineKnows(const std::string& err) {
    const std::string lead = "is none of:";
    const size_t at = err.find(lead);
    std::set<std::string> words;
    if (at == std::string::npos) return words;
    std::istringstream list(err.substr(at + lead.size(), err.find('\n', at) - at - lead.size()));
    for (std::string w; list >> w;) words.insert(w);
    return words;
}

// The words of the first column of the README's table of kinds ("| `field` / `shards` | …").
std::set<std::string> wordsTheReadmeLists() {
    std::ifstream in(DEMO_SOURCE_DIR "/src/scene3d/engine/README.md");
    std::set<std::string> words;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| kind | attributes", 0) == 0) inTable = true;
        else if (inTable && line.rfind("|", 0) != 0) break;
        if (!inTable || line.rfind("| `", 0) != 0) continue;
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        for (size_t open = cell.find('`'); open != std::string::npos;) {
            const size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            words.insert(cell.substr(open + 1, close - open - 1));
            open = cell.find('`', close + 1);
        }
    }
    return words;
}

TEST_F(SceneEngine, EveryKindTheScriptNamesHasACaseAndAReadmeLine) {
    testing::internal::CaptureStderr();
    load(R"(<scene name="s"><object kind="nope" /></scene>)");
    const std::set<std::string> known = wordsTheEngineKnows(testing::internal::GetCapturedStderr());
    std::set<std::string> cases;
    for (const KindCase& c : KINDS) cases.insert(c.word);
    EXPECT_EQ(known, cases);
    EXPECT_EQ(wordsTheReadmeLists(), known);
}

int litPixels() {
    const std::vector<unsigned char> picture = grab(0, 0, 800, 600);
    int lit = 0;
    for (size_t i = 0; i + 2 < picture.size(); i += 3)
        if (picture[i] + picture[i + 1] + picture[i + 2] > 30) ++lit;
    return lit;
}

// Each kind alone with its defaults on black, from a camera that sees all of their sizes: it is
// drawn, and in the glow pass it shines or stands black.
TEST_F(SceneEngine, EveryKindIsDrawnWithItsDefaultsAndShinesAsItsRowSays) {
    for (const KindCase& c : KINDS) {
        load(std::string(R"(<scene name="s" background="0 0 0"><object kind=")") + c.word +
             R"(" /><camera name="c" path="fixed" pos="0 12 24" target="0 0 0" /></scene>)");
        zylEnableScene("s");
        zylSetActiveCamera("c");
        renderWhole(0);
        EXPECT_GT(litPixels(), 30) << c.word << " in the picture";
        renderWhole(1);
        if (c.shines) EXPECT_GT(litPixels(), 30) << c.word << " in the glow pass";
        else EXPECT_EQ(litPixels(), 0) << c.word << " in the glow pass";
    }
}

}  // namespace
}  // namespace scenetest
