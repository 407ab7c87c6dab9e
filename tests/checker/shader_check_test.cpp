// `lumo --check` compiles every shader layer without a display (glslang), at the show's GLSL
// version, and reports at the shader file's own lines; channels and their pictures are checked
// as the show reads them.
#include <gtest/gtest.h>

#include "checker/RunChecker.h"
#include "support/TestSupport.h"

namespace {

std::string script(const std::string& objects, const std::string& fx) {
    return "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO name=\"s\" starttime=\"0\" loadactions=\"1\">\n" + fx +
           "</engineDEMO>\n<engine2D>\n" + objects +
           "</engine2D>\n<engine3D>\n<scene name=\"knot\" background=\"none\">\n<object kind=\"knot\" name=\"k\"/>\n"
           "<camera name=\"c\" path=\"orbit\" radius=\"10\"/>\n</scene>\n</engine3D>\n</demoproject>\n";
}

TEST(ShaderCheck, CompilesEveryShaderAtItsOwnLines) {
    testing_support::ScratchDir dir;
    // good.frag compiles and its channels (a picture, a shader layer and audio) are all accepted,
    // so the file must never appear in the report.
    testing_support::writeFile(dir.file("good.frag"),
                               "void mainImage(out vec4 c, in vec2 f) { c = texture(iChannel0, f / iResolution.xy); }\n");
    // The undeclared nope is on this shader file's third line, and the report must give that line
    // rather than the script's line.
    testing_support::writeFile(dir.file("bad.frag"), "void mainImage(out vec4 c, in vec2 f)\n{\n    c = vec4(nope);\n}\n");
    testing_support::writeSolidJpeg(dir.file("rock.jpg"), 8, 8, 10, 20, 30);
    // Text behind a .png name, which the picture check must reject as neither JPEG nor PNG.
    testing_support::writeFile(dir.file("notapicture.png"), "text");
    const std::string fx = "<FX type=\"2d\" class=\"shader\" name=\"good\" start=\"0\" end=\"1\"/>\n"
                           "<FX type=\"2d\" class=\"shader\" name=\"bad\" start=\"0\" end=\"1\"/>\n"
                           "<FX type=\"2d\" class=\"shader\" name=\"nothere\" start=\"0\" end=\"1\"/>\n";
    const std::string objects =
        "<object name=\"good\" class=\"shader\" file=\"good.frag\" z=\"20\" channel0=\"picture:rock.jpg\" "
        "channel1=\"layer:bad\" channel2=\"audio\"/>\n"
        "<object name=\"bad\" class=\"shader\" file=\"bad.frag\" z=\"20\" post=\"1\" channel0=\"scene\" "
        "channel1=\"webcam\" channel2=\"picture:notapicture.png\" channel3=\"layer:nobody\"/>\n"
        "<object name=\"gone\" class=\"shader\" file=\"missing.frag\" z=\"20\"/>\n";
    testing_support::writeFile(dir.file("s.xml"), script(objects, fx));
    const Checked c = runChecker(dir.file("s.xml"));
    EXPECT_NE(c.text.find("bad.frag:3: error: "), std::string::npos) << c.text;
    EXPECT_EQ(c.text.find("good.frag"), std::string::npos) << c.text;
    EXPECT_NE(c.text.find(":10: error: shader 'bad': channel1: unknown channel 'webcam'"), std::string::npos) << c.text;
    EXPECT_NE(c.text.find(":10: error: the picture 'notapicture.png' (channel2) is not a JPEG or PNG picture"),
              std::string::npos)
        << c.text;
    EXPECT_NE(c.text.find(":10: error: no layer or shader of the script is called 'nobody'"), std::string::npos)
        << c.text;
    EXPECT_NE(c.text.find(":11: error: shader 'gone': the file 'missing.frag'"), std::string::npos) << c.text;
    EXPECT_NE(c.text.find(":6: error: no shader of the script is called 'nothere'"), std::string::npos) << c.text;
    // There are six errors: bad.frag's compile error, the webcam channel, the text picture, layer
    // nobody, the missing missing.frag and FX nothere.
    EXPECT_EQ(c.counts.errors, 6) << c.text;
}

// Forty doubling macros (1.5 KB that expand to 2^40 tokens) are one error at the line of their use,
// found before glslang expands them (gigabytes and minutes otherwise).
TEST(ShaderCheck, AMacroBombIsOneLineAtItsUse) {
    testing_support::ScratchDir dir;
    std::string bomb = "#define A0 1.0\n";
    for (int i = 1; i <= 40; ++i)
        bomb += "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1) + ")\n";
    bomb += "void mainImage(out vec4 c, in vec2 f) {\n    c = vec4(A40);\n}\n";
    testing_support::writeFile(dir.file("bomb.frag"), bomb);
    testing_support::writeFile(
        dir.file("s.xml"), script("<object name=\"bomb\" class=\"shader\" file=\"bomb.frag\" z=\"20\"/>\n",
                                  "<FX type=\"2d\" class=\"shader\" name=\"bomb\" start=\"0\" end=\"1\"/>\n"));
    const Checked c = runChecker(dir.file("s.xml"));
    EXPECT_NE(c.text.find("bomb.frag:43: error: its macros expand to more than 250000 tokens"), std::string::npos)
        << c.text;
    EXPECT_EQ(c.counts.errors, 1) << c.text;
}

TEST(ShaderCheck, ACleanShaderShowHasNoProblems) {
    // The shader show in the stage folder must check with no errors and no warnings.
    const Checked c = runChecker(std::string(DEMO_STAGE_DIR) + "/shaders/demotest.xml");
    EXPECT_EQ(c.counts.errors, 0) << c.text;
    EXPECT_EQ(c.counts.warnings, 0) << c.text;
}

}  // namespace
