// A shader file as the driver is given it, and the messages of drivers and of glslang in the
// file's own lines; the channels a layer may name; the checker's compile without a display.
#include <gtest/gtest.h>

#include <cstring>

#include "shaders/ChannelSpec.h"
#include "shaders/ChannelTextures.h"
#include "shaders/GlslangCheck.h"
#include "shaders/ShaderSource.h"

namespace {

// One raw compiler log and the exact text fileMessages must turn it into for fx/a.frag.
struct LogCase {
    const char* log;
    const char* expected;
};

// Mesa, NVIDIA, AMD and glslang say where in their own words; a message of the program's own
// main is not put on the file's lines.
const LogCase kLogs[] = {
    {"0:3(12): error: `foo' undeclared\n", "fx/a.frag:3: error: `foo' undeclared\n"},
    {"0(7) : error C1008: undefined variable \"foo\"\n", "fx/a.frag:7: error: undefined variable \"foo\"\n"},
    {"ERROR: 0:4: 'foo' : undeclared identifier\nERROR: 1 compilation errors.  No code generated.\n",
     "fx/a.frag:4: error: 'foo' : undeclared identifier\n"},
    {"WARNING: 0:2: 'x' : unused\n", "fx/a.frag:2: warning: 'x' : unused\n"},
    {"1:3(5): error: no function with name 'mainImage'\n",
     "fx/a.frag: error: in the main the program adds to call mainImage: no function with name 'mainImage'\n"},
    {"error: linking with uncompiled shader\n", "fx/a.frag: error: linking with uncompiled shader\n"},
    {"\n  \n", ""},
};

// Each vendor's own prefix must become path:line. A message that names source 1 instead of 0 is
// given no line, and a blank log gives no output.
TEST(ShaderSource, DriverMessagesBecomeTheFilesLines) {
    for (const LogCase& c : kLogs) {
        std::string out;
        int errors = 0, warnings = 0;
        // The error and warning counters are filled but not checked here; only the rewritten text
        // is compared.
        shaders::fileMessages(c.log, "fx/a.frag", out, errors, warnings);
        EXPECT_EQ(out, c.expected) << c.log;
    }
}

TEST(ShaderSource, OwnMainOrMainImage) {
    EXPECT_FALSE(shaders::hasOwnMain("void mainImage(out vec4 c, in vec2 f) { c = vec4(1.0); }"));
    // A main that appears only inside a line or block comment must not count as the file's own
    // main.
    EXPECT_FALSE(shaders::hasOwnMain("// void main() {}\n/* main () */ void mainImage(out vec4 c, in vec2 f) {}"));
    // The space before the parentheses must still be recognised as main.
    EXPECT_TRUE(shaders::hasOwnMain("void main () { gl_FragColor = vec4(1.0); }"));
    // A mainImage file is wrapped: the result starts with the version line and calls mainImage
    // with lumoColour and gl_FragCoord.xy.
    const std::string wrapped = shaders::assembleFragment("void mainImage(out vec4 c, in vec2 f) { c = vec4(1.0); }");
    EXPECT_EQ(wrapped.rfind("#version 450 compatibility\n", 0), 0u);
    EXPECT_NE(wrapped.find("mainImage(lumoColour, gl_FragCoord.xy)"), std::string::npos);
    // A file with its own main is not given the lumoColour call.
    EXPECT_EQ(shaders::assembleFragment("void main() {}").find("lumoColour"), std::string::npos);
}

// Each case gives the text, the kind and name parseChannel must produce, and whether it succeeds.
// Kinds are case-sensitive, so "Audio" fails, and "picture:" without a path fails.
TEST(ShaderSource, ChannelsByTheirTable) {
    const struct {
        const char* text;
        shaders::ChannelKind kind;
        const char* name;
        bool ok;
    } cases[] = {
        {"", shaders::ChannelKind::None, "", true},
        {"audio", shaders::ChannelKind::Audio, "", true},
        {"scene", shaders::ChannelKind::Scene, "", true},
        {"previous", shaders::ChannelKind::Previous, "", true},
        {"noise", shaders::ChannelKind::Noise, "", true},
        {"layer:trail", shaders::ChannelKind::Layer, "trail", true},
        {"picture:skins/rock.jpg", shaders::ChannelKind::Picture, "skins/rock.jpg", true},
        {"picture:", shaders::ChannelKind::None, "", false},
        {"Audio", shaders::ChannelKind::None, "", false},
        {"webcam", shaders::ChannelKind::None, "", false},
    };
    for (const auto& c : cases) {
        shaders::ChannelSpec spec;
        std::string error;
        // Only the layer and picture forms carry a name, taken from the text after the colon.
        EXPECT_EQ(shaders::parseChannel(c.text, spec, error), c.ok) << c.text;
        EXPECT_EQ(spec.kind, c.kind) << c.text;
        EXPECT_EQ(spec.name, c.name) << c.text;
        if (!c.ok) {
            // A failure's error must quote the text it rejected, so the author can find it in the
            // show.
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
        }
    }
}

// The checker's compile: the file's lines, at the show's version (texture(), gl_FragColor and
// iChannel declarations all there).
TEST(ShaderSource, OfflineCompileReportsTheFilesLines) {
    // Compiling needs no display. The good file relies on texture, iChannel0, iResolution and
    // iTime being declared for it.
    const auto good = shaders::compileOffline(
        "void mainImage(out vec4 c, in vec2 f)\n{\n    c = texture(iChannel0, f / iResolution.xy) * iTime;\n}\n",
        "fx/good.frag");
    EXPECT_EQ(good.errors, 0) << good.messages;
    // A file with its own main still gets the declarations, here iDate.
    const auto ownMain = shaders::compileOffline("void main() { gl_FragColor = vec4(iDate.x); }\n", "fx/own.frag");
    EXPECT_EQ(ownMain.errors, 0) << ownMain.messages;
    const auto bad = shaders::compileOffline(
        "void mainImage(out vec4 c, in vec2 f)\n{\n    c = vec4(1.0);\n    c.x = nothingHere;\n}\n", "fx/bad.frag");
    EXPECT_EQ(bad.errors, 1) << bad.messages;
    EXPECT_EQ(bad.messages.rfind("fx/bad.frag:4: error: ", 0), 0u) << bad.messages;
    const auto noMain = shaders::compileOffline("float f(float x) { return x; }\n", "fx/none.frag");
    // With neither main nor mainImage only "at least one" error is required, since the exact count
    // is not pinned.
    EXPECT_GE(noMain.errors, 1) << noMain.messages;
}

TEST(ShaderSource, NoiseIsFixed) {
    // Each buffer is 256 × 256 × 4 = 262144 bytes; being static keeps them off the stack.
    static uint8_t a[256 * 256 * 4], b[256 * 256 * 4];
    shaders::noiseTexels(a);
    shaders::noiseTexels(b);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
    // The first byte is pinned, so any change to the generator's sequence is caught.
    EXPECT_EQ(a[0], 0xE1u) << "the sequence changed: captures of older shows would differ";
    long sum = 0;
    for (uint8_t v : a) sum += v;
    // The mean byte must lie within 2 of 127.5, the middle of the 0 to 255 range.
    EXPECT_NEAR(double(sum) / double(sizeof a), 127.5, 2.0);
    // Bytes that are neither format must produce a message naming the formats that are accepted.
    EXPECT_NE(shaders::pictureProblem("not a picture").find("not a JPEG or PNG"), std::string::npos);
}

}  // namespace
