// The alpha modes and sidedness of a file's materials, on quads of a glTF the test writes, read
// back as pixels: blended over what is behind, masked at the cutoff, back faces drawn or culled.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wshadow"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "SceneFixture.h"
#include "TinyGltf.h"

namespace scenetest {
namespace {

int px(float x) { return 400 + int(x * PIXELS_A_UNIT); }
int py(float y) { return 300 + int(y * PIXELS_A_UNIT); }

TEST_F(SceneEngine, AlphaModesAndSidesOfFileMaterials) {
    // A picture of two texels, white: the left under the mask's cutoff (0.5), the right over it.
    const unsigned char texels[8] = {255, 255, 255, 60, 255, 255, 255, 200};
    ASSERT_TRUE(stbi_write_png(scratchFile("mask.png").c_str(), 2, 1, 4, texels, 8));
    TinyGltf g;
    g.quad(-1.2f, 0, -0.5f, 0.6f, 0);           // green, opaque, behind
    g.quad(-1.2f, 0, 0, 0.3f, 1);               // blue at half alpha in front of it
    g.quad(0, 0, 0, 0.5f, 2);                   // the masked picture
    g.quad(1.2f, 0.4f, 0, 0.3f, 3, true);       // yellow, double-sided, its back to the camera
    g.quad(1.2f, -0.4f, 0, 0.3f, 4, true);      // cyan, single-sided, its back to the camera
    g.quad(2.0f, -0.4f, 0, 0.25f, 4);           // cyan facing the camera
    const std::string file = g.write(scratchFile(""), "alpha",
        "\"materials\":["
        "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0,1,0,1]}},"
        "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0,0,1,0.5]},\"alphaMode\":\"BLEND\"},"
        "{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}},\"alphaMode\":\"MASK\",\"alphaCutoff\":0.5},"
        "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,1,0,1]},\"doubleSided\":true},"
        "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0,1,1,1]}}],"
        "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"mask.png\"}]");
    testing::internal::CaptureStderr();
    load(quadScene(file));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    zylSetActiveCamera("front");
    renderWhole();
    struct Probe {
        int x, y;
        Rgb expected;
        int tolerance;
        const char* what;
    };
    const Probe probes[] = {
        {px(-1.2f), 300, {0, 128, 127}, 20, "half blue over green"},
        {px(-1.2f) + 75, 300, {0, 255, 0}, 12, "green beside the blue"},
        {px(-0.25f), 300, {255, 0, 0}, 12, "a texel under the cutoff: the background"},
        {px(0.25f), 300, {255, 255, 255}, 12, "a texel over the cutoff: the picture"},
        {px(1.2f), py(0.4f), {255, 255, 0}, 12, "double-sided: the back face drawn"},
        {px(1.2f), py(-0.4f), {255, 0, 0}, 12, "single-sided: the back face culled"},
        {px(2.0f), py(-0.4f), {0, 255, 255}, 12, "single-sided: the front face drawn"},
    };
    for (const Probe& p : probes) {
        const Rgb seen = rgbAt(p.x, p.y);
        EXPECT_TRUE(near(seen, p.expected, p.tolerance))
            << p.what << " at " << p.x << "," << p.y << ": " << seen[0] << " " << seen[1] << " " << seen[2];
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace scenetest
