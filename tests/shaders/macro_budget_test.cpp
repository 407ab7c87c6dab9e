// The bound on what a shader's macros expand to, checked before any compiler sees the file: the
// bombs of the table are refused at the line of their use, in microseconds; macros as shaders
// use them (constants, small function-like helpers, token pasting, self-reference) pass, as do
// the shipped show's shaders.
#include "shaders/MacroBudget.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>

#include "support/TestSupport.h"

namespace {

// `count` macros each twice the last: the last expands to about 4 × 2^count tokens.
std::string doubling(int count) {
    std::string s = "#define A0 1.0\n";
    for (int i = 1; i <= count; ++i)
        s += "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1) + ")\n";
    return s;
}

TEST(MacroBudget, BombsAreRefusedAtTheirUseAndShadersPass) {
    const std::string forty = doubling(40);   // lines 1-41
    const struct {
        const char* name;
        std::string text;
        int line;   // of the refusal; 0: within the budget
        std::string after = "";
    } cases[] = {
        {"doubling macros", forty + "void mainImage(out vec4 c, in vec2 f) {\n    c = vec4(A40);\n}\n", 43},
        {"fifteen doublings fit", doubling(15) + "float x = A15;\n", 0},
        {"sixteen do not", doubling(16) + "float x = A16;\n", 18},
        {"in a condition", forty + "#if A40 > 0\n#endif\n", 42},
        {"undefined and defined again: every definition counts", forty + "#undef A40\n#define A40 1\nfloat x = A40;\n", 44},
        {"a test of definition expands nothing", forty + "#ifdef A40\n#endif\n#if defined(A40) && defined A39\n#endif\n", 0},
        {"nested calls", "#define F(x) (x+x)\nfloat y =\n F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(1))))))))))))))))))));\n", 3},
        {"calls in calls", "#define M(a) a a a a a a a a a a\n#define N(a) M(M(M(a)))\nfloat y = N(N(1));\n", 3},
        {"empty macros used exponentially",
         "#define E\n#define D E E E E E E E E E E E E E E E E\n#define C D D D D D D D D D D D D D D D D\n"
         "#define B C C C C C C C C C C C C C C C C\n#define A B B B B B B B B B B B B B B B B\nA A A A A A A A\n",
         6},
        {"a name made by ##", forty + "#define CAT(a, b) a##b\nfloat y = CAT(A, 40);\n", 43},
        {"a name made by ## through another call",
         forty + "#define CAT(a, b) a##b\n#define X(q) CAT(q, 40)\nfloat y = X(A);\n", 44},
        {"a function-like name a substitution may call", "#define F(x) x x x x\n#define G F\nfloat y = G(1);\n", 3},
        {"the program's call of mainImage (said at the file's last line)", forty + "#define mainImage(c, f) A40\n", 42,
         "mainImage(c, f)"},
        {"joined lines", "#define A0 1\n" + std::string("#define A1 (A0\\\n+A0)\n") + "float x = A1;\n", 0},
        {"constants and helpers",
         "#define PI 3.14159265\n#define S(a, b, t) smoothstep(a, b, t)\n"
         "#define R(p, a) p = cos(a) * p + sin(a) * vec2(p.y, -p.x)\n#define CAT(a, b) a##b\n"
         "float CAT(my, Value) = S(0.0, PI, 1.0);\nvoid f(vec2 p) { R(p, PI); }\n",
         0},
        {"self-reference", "#define x x\n#define A B\n#define B A\nfloat y = x + A + B;\n", 0},
    };
    for (const auto& c : cases) {
        const shaders::ExpansionCheck r = shaders::checkExpansion(c.text, c.after);
        EXPECT_EQ(r.ok, c.line == 0) << c.name;
        EXPECT_EQ(r.line, c.line) << c.name;
    }
    const std::string said = shaders::expansionMessage(cases[0].text, "fx/bomb.frag");
    EXPECT_EQ(said.rfind("fx/bomb.frag:43: error: its macros expand to more than 250000 tokens", 0), 0u) << said;
    EXPECT_EQ(shaders::expansionMessage(cases[1].text, "fx/fine.frag"), "");
}

TEST(MacroBudget, TheShippedShadersPass) {
    const std::string folder = std::string(DEMO_SOURCE_DIR) + "/show/shaders/fx";
    DIR* d = opendir(folder.c_str());
    ASSERT_NE(d, nullptr);
    int seen = 0;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".frag") != 0) continue;
        ++seen;
        EXPECT_TRUE(shaders::checkExpansion(testing_support::readFile(folder + "/" + name)).ok) << name;
    }
    closedir(d);
    EXPECT_GT(seen, 0);
}

}  // namespace
