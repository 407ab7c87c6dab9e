// Frame times of the scene engine on the shipped scenes, full screen (800 x 600).
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release -j2 --target bench_scene_engine
//   Xvfb :91 -screen 0 1024x768x24 &
//   DISPLAY=:91 SDL_AUDIODRIVER=dummy ./build-release/bench_scene_engine [engine3d.xml] [seconds per scene]
//   (or: xvfb-run -a -s "-screen 0 1024x768x24" build/release/bench_scene_engine)
//
// The section file defaults to show/engine3d.xml (run from the source folder); it is read with
// the staged show folder as the show's folder, where the model files it names are. The dense
// landscapes are then written into a folder of their own (bench_scene_engine.XXXXXX under the
// system's temporary folder), which the benchmark enters as the show's folder: the scene engine
// reads only files inside the show's folder. The folder is removed at the end. For every scene: the picture
// (render 0 + update + swap) and the picture with the glow pass before it (render 1 into a
// 256 x 256 corner, then render 0), each as frames per second and milliseconds a frame. Then
// models: the time to read the section (with its model files), to read it again (cached), and
// to read and upload a textured landscape of 131072 triangles that modelgen writes, with the
// frame rate of a scene showing it against the procedural terrain's; and the same landscape
// with a morph target whose weight keeps changing (blended and uploaded every frame) and held
// by fps 0 (blended once).
#include <GL/gl.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/ShowFolder.h"
#include "platform/Platform.h"
#include "scene3d/zylEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const SCENES[] = {"arbol", "TEST002", "TEST003", "TEST004", "TEST005", "TEST006", "TEST007",
                              "TEST008", "TEST009", "TEST010", "TEST011", "TEST012", "TEST013", "modelo"};

double millisecondsOf(void (*work)(const char*), const char* argument) {
    const auto start = Clock::now();
    work(argument);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void parseAndUpload(const char* project) {
    zylParseXMLScript(project);
    zylPreCacheAll();
    glFinish();
}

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
    // The shipped section: the staged show is the show's folder.
    if (chdir(DEMO_STAGE_DIR) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", DEMO_STAGE_DIR);
        return 1;
    }
    const std::string project = "bench_scene_engine.xml";
    std::ofstream(project) << text.str();

    if (!platform::openWindow("bench_scene_engine", 800, 600, 32, false)) return 1;
    zylInitFrameWork();
    const double firstRead = millisecondsOf(parseAndUpload, project.c_str());
    const double againRead = millisecondsOf(parseAndUpload, project.c_str());
    std::printf("%-8s %16s %22s\n", "scene", "picture", "glow + picture");
    for (const char* scene : SCENES) {
        zylEnableScene(scene);
        zylSetActiveCamera("Camera01");
        const double plain = run(seconds, false);
        const double glow = run(seconds, true);
        std::printf("%-8s %6.1f fps %5.1f ms %8.1f fps %5.1f ms\n", scene, 1000.0 / plain, plain, 1000.0 / glow, glow);
    }
    std::printf("\nsection read and uploaded: %.1f ms the first time, %.1f ms again (model files cached)\n", firstRead, againRead);

    std::remove(project.c_str());

    // The generated landscapes: a folder of their own is the show's folder.
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_scene_engine.XXXXXX";
    if (!mkdtemp(&folder[0]) || chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "cannot make a folder for the generated models in %s\n", folder.c_str());
        return 1;
    }
    const std::string dense = "dense.gltf";
    if (std::system((std::string(MODELGEN_PATH) + " --dense " + dense).c_str()) != 0) return 1;
    if (!files::inShowFolder(dense).ok()) {
        std::fprintf(stderr, "%s/%s: not inside the show's folder\n", folder.c_str(), dense.c_str());
        return 1;
    }
    const std::string denseProject = "dense.xml";
    // The landscape from the file, and the procedural terrain kind at its finest (96 x 96 cells,
    // 18432 triangles) over the same ground, seen by the same orbit.
    std::ofstream(denseProject) << "<demoproject><engine3D>"
                                   "<camera name=\"alto\" path=\"orbit\" radius=\"30\" height=\"14\" speed=\"20\" />"
                                   "<scene name=\"tierra\" background=\"0.1 0.1 0.2\"><model name=\"campo\" file=\"" << dense << "\" />"
                                   "</scene><scene name=\"ruido\" background=\"0.1 0.1 0.2\">"
                                   "<object kind=\"terrain\" size=\"40\" height=\"1.6\" count=\"96\" /></scene>"
                                   "</engine3D></demoproject>";
    const double denseRead = millisecondsOf(parseAndUpload, denseProject.c_str());
    zylSetActiveCamera("alto");
    zylEnableScene("ruido");
    const double terrainFrame = run(seconds, false);
    zylEnableScene("tierra");
    const double denseFrame = run(seconds, false);
    std::printf("131072-triangle textured glTF (%s): read and uploaded in %.1f ms; %.1f fps %.1f ms a frame\n",
                dense.c_str(), denseRead, 1000.0 / denseFrame, denseFrame);
    std::printf("18432-triangle procedural terrain, same view: %.1f fps %.1f ms a frame\n", 1000.0 / terrainFrame, terrainFrame);

    const std::string morph = "morph.gltf";
    if (std::system((std::string(MODELGEN_PATH) + " --dense --morph " + morph).c_str()) != 0) return 1;
    const std::string morphProject = "morph.xml";
    std::ofstream(morphProject) << "<demoproject><engine3D>"
                                   "<camera name=\"alto\" path=\"orbit\" radius=\"30\" height=\"14\" speed=\"20\" />"
                                   "<scene name=\"oleaje\" background=\"0.1 0.1 0.2\"><model name=\"mar\" file=\"" << morph << "\" />"
                                   "</scene></engine3D></demoproject>";
    const double morphRead = millisecondsOf(parseAndUpload, morphProject.c_str());
    zylSetActiveCamera("alto");
    zylEnableScene("oleaje");
    const double morphing = run(seconds, false);
    zylDefineThingFPS("mar", 0);
    const double held = run(seconds, false);
    std::printf("the same with a morph target (66564 vertices): read and uploaded in %.1f ms; weights changing: %.1f fps %.1f ms "
                "a frame; held by fps 0: %.1f fps %.1f ms\n", morphRead, 1000.0 / morphing, morphing, 1000.0 / held, held);
    zylKill();
    platform::closeWindow();
    // The folder and what modelgen wrote in it (the models and the pictures they name).
    std::error_code ignored;
    if (chdir("..") == 0) std::filesystem::remove_all(folder, ignored);
    return 0;
}
