// Frame times of the scene engine on the shipped scenes, full screen (800 x 600).
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release -j2 --target bench_scene_engine
//   Xvfb :91 -screen 0 1024x768x24 &
//   DISPLAY=:91 SDL_AUDIODRIVER=dummy ./build-release/bench_scene_engine [engine3d.xml] [seconds per scene]
//
// The section file defaults to show/engine3d.xml (run from the source folder). For every scene:
// the picture (render 0 + update + swap) and the picture with the glow pass before it (render 1
// into a 256 x 256 corner, then render 0), each as frames per second and milliseconds a frame.
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Platform.h"
#include "scene3d/zylEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const SCENES[] = {"arbol", "TEST002", "TEST003", "TEST004", "TEST005", "TEST006", "TEST007",
                              "TEST008", "TEST009", "TEST010", "TEST011", "TEST012", "TEST013"};

// Runs frames for `seconds`; returns milliseconds a frame.
double run(double seconds, bool glow) {
    int frames = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        glViewport(0, 0, 800, 600);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (glow) {
            zylDefineViewRect(0, 0, 256, 256, 1.3f);
            zylRender(1);
        }
        zylDefineViewRect(0, 0, 800, 600, 1.3f);
        zylRender(0);
        zylUpdate();
        platform::swapBuffers();
        bool quit = false;
        int code = 0;
        while (platform::pumpMessage(quit, code)) {
        }
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return elapsed * 1000.0 / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string section = argc > 1 ? argv[1] : "show/engine3d.xml";
    const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
    std::ifstream in(section);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", section.c_str());
        return 1;
    }
    std::stringstream text;
    text << "<demoproject>" << in.rdbuf() << "</demoproject>";
    const std::string project = "/tmp/bench_scene_engine.xml";
    std::ofstream(project) << text.str();

    if (!platform::openWindow("bench_scene_engine", 800, 600, 32, false)) return 1;
    zylInitFrameWork();
    zylParseXMLScript(project.c_str());
    zylPreCacheAll();
    std::printf("%-8s %16s %22s\n", "scene", "picture", "glow + picture");
    for (const char* scene : SCENES) {
        zylEnableScene(scene);
        zylSetActiveCamera("Camera01");
        const double plain = run(seconds, false);
        const double glow = run(seconds, true);
        std::printf("%-8s %6.1f fps %5.1f ms %8.1f fps %5.1f ms\n", scene, 1000.0 / plain, plain, 1000.0 / glow, glow);
    }
    zylKill();
    platform::closeWindow();
    return 0;
}
