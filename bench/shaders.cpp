// The cost of a full-screen shader layer against a plain textured quad (a skin), at 800 x 600 and
// 1920 x 1080, and the heap allocations a frame of shader layers makes.
//
//   cmake --build build/release -j2 --target bench_shaders
//   SDL_AUDIODRIVER=dummy build/release/bench_shaders [seconds per case, default 2]
//
// Off screen (no display needed), on whatever GL the machine gives (llvmpipe here). Each case
// draws frames for the given time, waiting for each (glFinish), after a few frames to warm up.
// The shader is a plasma of a few sines (as show/shaders/fx/plasma.frag); the "busy" one also
// reads the noise and the audio channels eight times a pixel.
#include <GL/gl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "fx/OrthoPass.h"
#include "platform/Platform.h"
#include "shaders/ShaderLayers.h"
#include "sound/Spectrum.h"
#include "tracks/Track.h"
#include "NewCounter.h"

namespace {


const char* const kPlasma =
    "void mainImage(out vec4 c, in vec2 f) {\n"
    "    vec2 p = (2.0 * f - iResolution.xy) / iResolution.y;\n"
    "    float t = iTime * 0.6;\n"
    "    float v = sin(p.x * 3.0 + t) + sin((p.y * 4.0 - t) * 0.9) + sin((p.x + p.y) * 2.5 + t * 1.3)\n"
    "            + sin(length(p * 3.5 + vec2(sin(t), cos(t * 0.7))) * 2.0);\n"
    "    c = vec4(0.5 + 0.5 * cos(v * 1.6 + vec3(0.0, 2.1, 4.2)), 1.0);\n"
    "}\n";
const char* const kBusy =
    "void mainImage(out vec4 c, in vec2 f) {\n"
    "    vec2 uv = f / iResolution.xy;\n"
    "    vec3 sum = vec3(0.0);\n"
    "    for (int i = 0; i < 8; ++i)\n"
    "        sum += texture(iChannel0, uv * float(i + 1) + iTime).rgb * texture(iChannel1, vec2(uv.x, 0.25)).r;\n"
    "    c = vec4(sum / 8.0, 1.0);\n"
    "}\n";

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

GLuint makeQuadTexture() {
    static unsigned char pixels[512 * 512 * 4];
    for (int i = 0; i < 512 * 512; ++i) {
        pixels[i * 4] = static_cast<unsigned char>(i & 0xFF);
        pixels[i * 4 + 1] = static_cast<unsigned char>((i >> 9) & 0xFF);
        pixels[i * 4 + 2] = 128;
        pixels[i * 4 + 3] = 255;
    }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return t;
}

// A skin's draw: one textured quad over the picture, blended.
void drawTexturedQuad(GLuint texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 0.8f);
    beginOrtho(1, 1, -1, 1);
    drawQuad(0, 0, 1, 1, &kTextureUpright);
    endOrtho();
    glDisable(GL_BLEND);
}

struct Timing {
    double msPerFrame;
    double allocationsPerFrame;
};

template <typename Draw>
Timing measure(double seconds, Draw draw) {
    for (int i = 0; i < 5; ++i) draw(i);   // first draws: the driver's programs, our pictures
    glFinish();
    const long before = bench::newCount.load();
    const double start = nowSeconds();
    int frames = 0;
    while (nowSeconds() - start < seconds || frames < 3) {
        draw(frames + 5);
        glFinish();
        ++frames;
    }
    const double took = nowSeconds() - start;
    return {took * 1000.0 / frames, double(bench::newCount.load() - before) / frames};
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    platform::useOffscreenWindows();
    if (!platform::openWindow("bench_shaders", 1920, 1080, 32, platform::WindowMode::Fixed)) {
        std::fprintf(stderr, "bench_shaders: no GL window\n");
        return 1;
    }
    std::printf("%s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    char folder[] = "/tmp/bench_shaders_XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
    for (const auto& [name, text] : {std::pair{"plasma.frag", kPlasma}, std::pair{"busy.frag", kBusy}}) {
        FILE* f = std::fopen(name, "w");
        std::fputs(text, f);
        std::fclose(f);
    }
    const GLuint quad = makeQuadTexture();
    sound::Spectrum spectrum;
    tracks::TrackSet trackSet;
    FrameTime now;
    now.sinceLast = 1.0 / 60.0;
    std::printf("%-10s %-22s %10s %8s %14s\n", "size", "case", "ms/frame", "ratio", "allocs/frame");
    for (const auto& size : {std::pair{800, 600}, std::pair{1920, 1080}}) {
        const int w = size.first, h = size.second;
        char label[16];
        std::snprintf(label, sizeof label, "%dx%d", w, h);
        glViewport(0, 0, w, h);
        const Timing reference = measure(seconds, [&](int) { drawTexturedQuad(quad); });
        std::printf("%-10s %-22s %10.2f %8.2f %14.1f\n", label, "textured quad", reference.msPerFrame, 1.0,
                    reference.allocationsPerFrame);
        for (const auto& [name, file, channels] : {std::tuple{"shader layer (plasma)", "plasma.frag", false},
                                                   std::tuple{"shader layer (busy)", "busy.frag", true}}) {
            shaders::ShaderLayers layers;
            layers.frameBudgetSeconds = 60;   // measured, never dropped
            shaders::ShaderSpec spec;
            spec.name = "b";
            spec.file = file;
            spec.fadeIn = 1;
            spec.blend = 4;
            if (channels) {
                spec.channel[0] = "noise";
                spec.channel[1] = "audio";
            }
            layers.beginLoad();
            layers.add(spec, float(w), float(h));
            layers.endLoad(nullptr, 0);
            layers.fader(0).start();
            layers.stepFaders(0);
            glViewport(0, 0, w, h);
            const Timing t = measure(seconds, [&](int frame) {
                now.showSeconds = frame / 60.0;
                layers.draw(0, 34, shaders::FrameInputs{now, spectrum, trackSet});
            });
            std::printf("%-10s %-22s %10.2f %8.2f %14.1f\n", label, name, t.msPerFrame,
                        t.msPerFrame / reference.msPerFrame, t.allocationsPerFrame);
            layers.release();
        }
    }
    for (const char* name : {"plasma.frag", "busy.frag"}) unlink(name);
    rmdir(folder);
    platform::closeWindow();
    return 0;
}
