// The bound on what a shader's macros expand to, checked before any compiler sees the file: the
// bombs of the table are refused at the line of their use, in microseconds; macros as shaders
// use them (constants, small function-like helpers, token pasting, self-reference) pass, as do
// the shipped show's shaders; the count is never below what glslang's preprocessor makes.
#include "shaders/MacroBudget.h"
#include "shaders/GlslangCheck.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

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

// The tokens of a text without its directive lines, as the budget counts them (a text without
// macros expands to itself: the least budget it fits is its count).
size_t tokensOf(const std::string& text) {
    std::string kept, line;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n') {
            line += text[i];
            continue;
        }
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] != '#')
            kept += line + "\n";
        line.clear();
    }
    size_t low = 0, high = 1;
    while (!shaders::checkExpansion(kept, "", high).ok) high *= 2;
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (shaders::checkExpansion(kept, "", mid).ok) high = mid;
        else low = mid + 1;
    }
    return low;
}

// Against glslang's own preprocessor, on macro programs made of the pieces macros are made of
// (object-like and function-like, calls in bodies and arguments, ##, self-reference, names used
// before and after their definition): the budget never counts fewer tokens than glslang makes.
TEST(MacroBudget, NeverCountsLessThanGlslangMakes) {
    std::mt19937 random(2);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    int compared = 0;
    for (int round = 0; round < 1500; ++round) {
        const int macros = 2 + pick(4);
        std::vector<bool> takesArguments;
        for (int i = 0; i < macros; ++i) takesArguments.push_back(pick(2) == 1);
        std::string text;
        // A piece of a body (params named p, q) or of the text.
        const std::function<std::string(int, bool)> piece = [&](int depth, bool inBody) -> std::string {
            const int m = pick(macros);
            switch (pick(inBody ? 9 : 6)) {
                case 0: return " 1";
                case 1: return " +";
                case 2: return pick(2) ? " (x)" : " M";   // M ## 0 makes M0
                case 3:
                case 4:
                    if (takesArguments[size_t(m)] && depth < 3)
                        return " M" + std::to_string(m) + "(" + piece(depth + 1, inBody) + "," + piece(depth + 1, inBody) + ")";
                    return " M" + std::to_string(m);
                case 5: return " M" + std::to_string(m);
                case 6: return " p";
                case 7: return " q";
                default: return " p ## " + std::to_string(pick(3));
            }
        };
        for (int i = 0; i < macros; ++i) {
            text += "#define M" + std::to_string(i) + (takesArguments[size_t(i)] ? "(p, q)" : "");
            if (!takesArguments[size_t(i)] && pick(2)) text += " M" + std::to_string(pick(macros));   // self or other
            for (int k = pick(6); k > 0; --k) text += piece(0, takesArguments[size_t(i)]);
            text += "\n";
            if (pick(3) == 0) text += "float f" + std::to_string(i) + " =" + piece(0, false) + piece(0, false) + ";\n";
        }
        for (int k = 1 + pick(4); k > 0; --k) text += "float v" + std::to_string(k) + " =" + piece(0, false) + ";\n";
        std::string made;
        if (!shaders::checkExpansion(text, "", 100000).ok || !shaders::preprocessOffline(text, made)) continue;
        const size_t actual = tokensOf(made);
        if (actual == 0) continue;
        ++compared;
        EXPECT_FALSE(shaders::checkExpansion(text, "", actual - 1).ok) << text << "\n--- glslang made ---\n" << made;
    }
    EXPECT_GT(compared, 500);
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
