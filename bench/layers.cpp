// Frames per second of the layer path, against one full-screen textured quad.
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release -j2 --target bench_layers
//   Xvfb :91 -screen 0 1024x768x24 &
//   DISPLAY=:91 SDL_AUDIODRIVER=dummy ./build-release/bench_layers [seconds per case, default 1.5]
//
// Cases: a bare clear and swap; one full-screen textured quad (the reference frame); N layers
// (N = 1, 3, 6) at 512 x 512 and at 800 x 600, each frame capturing a stand-in scene of a few
// hundred triangles per layer (fade, scene, copy) and compositing every layer over the window;
// the same with the radial pass. Each line gives fps and the frame time as a multiple of the
// reference frame's.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Platform.h"
#include "twod/ZYL_2D_Flash.h"

namespace {

// Window size, and also the target every layer is composited over.
constexpr int kWidth = 800, kHeight = 600;
// 300 triangles give 900 vertices, each with 3 coordinates and 3 colour values.
constexpr int kTriangles = 300;
constexpr int kMaxLayers = 6;

float sceneVertices[kTriangles * 3 * 3];
float sceneColours[kTriangles * 3 * 3];

// Builds a fan of thin triangles around the origin. Each shares a corner at z −0.5, and its other
// two corners sit 0.05 radians apart on a radius between 0.3 and nearly 0.9, chosen by t mod 17.
// For t = 17, a ≈ 0.356 rad and r = 0.3. Colours are sines mapped into 0 to 1.
void buildScene() {
    for (int t = 0; t < kTriangles; ++t) {
        const float a = 6.2831853f * float(t) / kTriangles;
        const float r = 0.3f + 0.6f * float(t % 17) / 17.0f;
        const float corners[3][3] = {
            {0, 0, -0.5f},
            {r * std::cos(a), r * std::sin(a), 0.2f * std::sin(3 * a)},
            {r * std::cos(a + 0.05f), r * std::sin(a + 0.05f), 0.2f * std::cos(2 * a)},
        };
        for (int v = 0; v < 3; ++v)
            for (int c = 0; c < 3; ++c) {
                sceneVertices[(t * 3 + v) * 3 + c] = corners[v][c];
                sceneColours[(t * 3 + v) * 3 + c] = 0.5f + 0.5f * std::sin(a * float(c + 1) + float(v));
            }
    }
}

// What the scene engine would do in a capture: its own projection and state, then geometry.
void drawScene(float w, float h, int frame) {
    // The viewport is the layer's size, which may be 512×512 rather than the window's 800×600.
    glViewport(0, 0, GLsizei(w), GLsizei(h));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Rotating by the frame number changes the geometry every frame. The angle wraps every 360
    // frames.
    glRotatef(float(frame % 360), 0, 0, 1);
    // Resets the state the compositing pass leaves on (blend, texture), so each capture starts
    // from the same state.
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_DEPTH_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, sceneVertices);
    glColorPointer(3, GL_FLOAT, 0, sceneColours);
    glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

GLuint quadTexture = 0;
// 512×512 RGB texels, 786432 bytes, built once in makeQuadTexture.
unsigned char quadPixels[512 * 512 * 3];

void makeQuadTexture() {
    for (int i = 0; i < 512 * 512; ++i) {
        // Red repeats every 256 texels, twice along each 512-texel row. Green is the row number
        // mod 256 (i >> 9), and blue is fixed.
        quadPixels[i * 3] = static_cast<unsigned char>(i & 0xFF);
        quadPixels[i * 3 + 1] = static_cast<unsigned char>((i >> 9) & 0xFF);
        quadPixels[i * 3 + 2] = 128;
    }
    glGenTextures(1, &quadTexture);
    glBindTexture(GL_TEXTURE_2D, quadTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The pixels are tightly packed with no row padding, so unpacking uses an alignment of 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 512, 512, 0, GL_RGB, GL_UNSIGNED_BYTE, quadPixels);
}

void clearWindow() {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void frameBare(int) {
    clearWindow();
    platform::swapBuffers();
}

// The reference frame: one textured quad over the whole window, blended additively at alpha 0.6.
// Every other case's frame time is reported as a multiple of this one.
void frameQuad(int) {
    clearWindow();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, quadTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, 0.6f);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(kWidth, 0);
    glTexCoord2f(1, 1);
    glVertex2f(kWidth, kHeight);
    glTexCoord2f(0, 1);
    glVertex2f(0, kHeight);
    glEnd();
    platform::swapBuffers();
}

// A fixed pool. Each case sets up the first count entries, and frameLayers draws only the first
// layerCount.
FlashObject layers[kMaxLayers];
int layerCount = 0;

void setUpLayers(int count, int w, int h, bool radial) {
    layerCount = count;
    for (int i = 0; i < count; ++i) {
        FlashObject& layer = layers[i];
        layer.setupLayer(i, float(w), float(h), kWidth, kHeight, 0, 0, 4, 5, 0.9f, 0.6f);
        layer.setSceneName("scene");
        layer.setCameraName("camera");
        layer.setLayerEnabled(true);
        layer.renderTarget().setRadialEnabled(radial);
        layer.start();
    }
}

// Two passes per frame. First each layer captures its own scene into its target (skipped when
// beginLayer returns false), then the window is cleared and every layer is composited over it. The
// 40·i offset gives each layer a different rotation.
void frameLayers(int frame) {
    for (int i = 0; i < layerCount; ++i)
        if (layers[i].beginLayer()) {
            drawScene(layers[i].layerWidth(), layers[i].layerHeight(), frame + 40 * i);
            layers[i].endLayer();
        }
    clearWindow();
    for (int i = 0; i < layerCount; ++i) layers[i].render();
    platform::swapBuffers();
}

// Three untimed frames come first, then timed frames for at least `seconds` and at least 5 frames.
// glFinish on both sides keeps queued GL work inside the timed span. For example, 600 frames in
// 1500 ms give 400 fps.
double framesPerSecond(void (*frame)(int), double seconds) {
    for (int i = 0; i < 3; ++i) frame(i);  // warm up
    glFinish();
    const double start = platform::tickMs();
    int frames = 0;
    while (platform::tickMs() - start < seconds * 1000.0 || frames < 5) {
        frame(frames);
        ++frames;
    }
    glFinish();
    return frames * 1000.0 / (platform::tickMs() - start);
}

void report(const char* what, double fps, double referenceFps) {
    // referenceFps / fps is this case's frame time over the reference's: 1000 fps against a 250
    // fps case prints 4.00.
    std::printf("%-34s %8.1f fps   %6.2f x the quad frame\n", what, fps, referenceFps / fps);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.5;
    if (!platform::openWindow("bench_layers", kWidth, kHeight, 32, false)) {
        std::fprintf(stderr, "bench_layers: no GL window (is DISPLAY set to a running X server?)\n");
        return 1;
    }
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    buildScene();
    makeQuadTexture();

    // The quad is measured first because every report, the bare one included, divides by its fps.
    const double quadFps = framesPerSecond(frameQuad, seconds);
    report("bare clear + swap", framesPerSecond(frameBare, seconds), quadFps);
    report("one full-screen textured quad", quadFps, quadFps);

    const int counts[] = {1, 3, 6};
    const int sizes[][2] = {{512, 512}, {800, 600}};
    // 2 radial settings × 2 sizes × 3 layer counts give 12 layer cases.
    for (int radial = 0; radial < 2; ++radial)
        for (const auto& size : sizes)
            for (int count : counts) {
                setUpLayers(count, size[0], size[1], radial != 0);
                char what[64];
                std::snprintf(what, sizeof what, "%d layer%s %dx%d%s", count, count > 1 ? "s" : " ",
                              size[0], size[1], radial ? " + radial" : "");
                report(what, framesPerSecond(frameLayers, seconds), quadFps);
            }
    // Releases the render targets of all six slots while the window, and with it the GL context,
    // is still open.
    for (auto& layer : layers) layer.renderTarget().release();
    platform::closeWindow();
    return 0;
}
