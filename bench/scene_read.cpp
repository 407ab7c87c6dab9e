// Time and memory of reading heavy engine3D sections the size of the shipped script (~30 KB).
//
//   cmake --build build/release -j2 --target bench_scene_read
//   xvfb-run -a -s "-screen 0 1024x768x24" build/release/bench_scene_read
//
// Each case runs in a process of its own (so peak memory is its own): the script is written to
// /tmp, read by zylParseXMLScript (timed), uploaded by zylPreCacheAll (timed), and the resident
// memory after both and at its peak are printed with the number of lines the engine wrote.
#include <GL/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ProcStatus.h"
#include "platform/Platform.h"
#include "scene3d/zylEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

// `count` objects made by `object(i)`, 64 to a scene (the most one scene holds).
template <class Make>
std::string section(int count, Make object) {
    std::ostringstream s;
    s << "<demoproject><engine3D>\n";
    for (int i = 0; i < count; ++i) {
        if (i % 64 == 0) s << (i ? "</scene>\n" : "") << "<scene name=\"s" << i / 64 << "\">\n";
        s << object(i) << "\n";
    }
    s << "</scene>\n</engine3D></demoproject>\n";
    return s.str();
}

struct Case {
    const char* name;
    std::string text;
};

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

void runCase(const Case& c) {
    const std::string file = "/tmp/bench_scene_read.xml";
    std::ofstream(file) << c.text;
    int messages = 0;
    auto report = [](int line, int isError, const char* text, void* user) {
        (void)line; (void)isError; (void)text;
        ++*static_cast<int*>(user);
    };
    const auto checkStart = Clock::now();
    zylCheckXMLScript(file.c_str(), report, nullptr, &messages);
    const double checkMs = msSince(checkStart);
    if (!platform::openWindow("bench_scene_read", 800, 600, 32, false)) std::exit(1);
    zylInitFrameWork();
    const long before = statusKb("VmRSS:");
    auto start = Clock::now();
    zylParseXMLScript(file.c_str());
    const double parseMs = msSince(start);
    start = Clock::now();
    zylPreCacheAll();
    glFinish();
    const double uploadMs = msSince(start);
    const long after = statusKb("VmRSS:");
    std::printf("%-34s %5zu KB %8.1f ms %8.1f ms %8.1f ms %7ld MB %7ld MB %5d\n", c.name, c.text.size() / 1024, checkMs,
                parseMs, uploadMs, (after - before) / 1024, statusKb("VmHWM:") / 1024, messages);
    std::fflush(stdout);
    zylKill();
    platform::closeWindow();
}

}  // namespace

int main() {
    const Case cases[] = {
        {"541 terrains with edges, alike", section(541, [](int) {
             return "<object kind=\"terrain\" count=\"96\" edges=\"1 1 1\"/>";
         })},
        {"541 terrains with edges, own seeds", section(541, [](int i) {
             return "<object kind=\"terrain\" count=\"96\" seed=\"" + std::to_string(i) + "\" edges=\"1 1 1\"/>";
         })},
        {"560 finest knots, own shapes", section(560, [](int i) {
             return "<object kind=\"knot\" segments=\"512\" sides=\"64\" p=\"" + std::to_string(i % 16 + 1) +
                    "\" q=\"" + std::to_string(i / 16 % 16 + 1) + "\"/>";
         })},
        {"1024 emitters of 4096 particles", [] {
             std::ostringstream s;
             s << "<demoproject><engine3D>\n";
             for (int i = 0; i < 1024; ++i) {
                 if (i % 16 == 0) s << (i ? "</scene>" : "") << "<scene name=\"e" << i / 16 << "\">";
                 s << "<emitter rate=\"2000\" life=\"60\"/>";
             }
             s << "</scene></engine3D></demoproject>\n";
             return s.str();
         }()},
        {"the shipped section", [] {
             std::ifstream in("show/engine3d.xml");
             std::ostringstream s;
             s << "<demoproject>" << in.rdbuf() << "</demoproject>";
             return s.str();
         }()},
    };
    std::printf("%-34s %8s %11s %11s %11s %10s %10s %5s\n", "case", "size", "check", "read", "upload", "resident",
                "peak", "lines");
    for (const Case& c : cases) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            std::freopen("/dev/null", "w", stderr);
            runCase(c);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("%-34s failed (status %d)\n", c.name, status);
    }
    return 0;
}
