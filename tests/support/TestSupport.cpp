#include "support/TestSupport.h"

#include "common/JpegWriter.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testing_support {


bool ensureGlWindow() {
    static int state = 0;  // 0 untried, 1 ok, 2 failed
    if (state == 1 && !platform::windowOpen()) state = 0;   // a start-up test closed it at its end
    if (state == 0) {
        state = platform::openWindow("tests", 800, 600, 32, false) ? 1 : 2;
        if (state == 2) std::fprintf(stderr, "no GL window: is a display (Xvfb) running?\n");
    }
    if (state == 1) platform::makeCurrent(platform::mainContext());
    return state == 1;
}

std::array<int, 4> readPixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

void clearTo(float r, float g, float b, float a) {
    glViewport(0, 0, 800, 600);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
}

namespace {
std::vector<Dialog> recorded;
platform::Answer recordedAnswer = platform::Answer::No;
platform::Answer record(const char* text, const char* caption, platform::Buttons b, platform::Icon i) {
    recorded.push_back({text ? text : "", caption ? caption : "", b, i});
    return b == platform::Buttons::YesNo ? recordedAnswer : platform::Answer::Ok;
}
}  // namespace

DialogRecorder::DialogRecorder(platform::Answer answer) {
    recorded.clear();
    recordedAnswer = answer;
    platform::setDialogHook(record);
}
DialogRecorder::~DialogRecorder() { platform::setDialogHook(nullptr); }
const std::vector<Dialog>& DialogRecorder::dialogs() const { return recorded; }
void DialogRecorder::setAnswer(platform::Answer answer) { recordedAnswer = answer; }

ScratchDir::ScratchDir() {
    static std::atomic<int> serial{0};
    std::ostringstream name;
    name << DEMO_BINARY_DIR << "/scratch/" << ::getpid() << "-" << serial++;
    path_ = name.str();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}
ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void copyStagedShow(const std::string& folder) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(DEMO_STAGE_DIR)) {
        const fs::path to = fs::path(folder) / fs::relative(entry.path(), DEMO_STAGE_DIR);
        if (entry.is_directory())
            fs::create_directories(to);
        else
            fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
    }
}

void writeJpeg(const std::string& path, int w, int h, PixelFn fn, int quality) {
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto p = fn(x, y);
            for (int c = 0; c < 3; ++c) rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = p[size_t(c)];
        }
    writeJpegRgb(path.c_str(), w, h, rgb.data(), quality);
}

namespace {
unsigned char solid[3];
std::array<unsigned char, 3> solidFn(int, int) { return {solid[0], solid[1], solid[2]}; }
}  // namespace

void writeSolidJpeg(const std::string& path, int w, int h, unsigned char r, unsigned char g,
                    unsigned char b) {
    solid[0] = r;
    solid[1] = g;
    solid[2] = b;
    writeJpeg(path, w, h, solidFn, 100);
}

}  // namespace testing_support
