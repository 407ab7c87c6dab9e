// Shared helpers for the tests: a real GL window on the display (Xvfb in CI), pixel read-back,
// a dialog recorder and scratch folders.
#pragma once

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace testing_support {

// Opens (once per process) an 800 x 600 window with a current GL context, windowed.
// Returns false when there is no display; GL tests then fail with a clear message.
bool ensureGlWindow();

// Reads one pixel of the current framebuffer (window coordinates, origin bottom-left).
std::array<int, 4> readPixel(int x, int y);
// Clears the window's back buffer to a colour and resets the GL state the tests rely on.
void clearTo(float r, float g, float b, float a = 1.0f);

// Records every message box instead of showing it; answers questions with `answer`.
struct Dialog {
    std::string text;
    std::string caption;
    platform::Buttons buttons;
    platform::Icon icon;
};
class DialogRecorder {
public:
    explicit DialogRecorder(platform::Answer answer = platform::Answer::No);
    ~DialogRecorder();
    const std::vector<Dialog>& dialogs() const;
    void setAnswer(platform::Answer answer);
};

// A fresh, empty scratch folder under the build tree; removed by the destructor.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// Copies the staged show (the build's show folder) into `folder`, an existing empty one.
void copyStagedShow(const std::string& folder);

// Writes a small baseline JPEG of w x h, filled by fn(x, y) -> RGB, with libjpeg.
using PixelFn = std::array<unsigned char, 3> (*)(int x, int y);
void writeJpeg(const std::string& path, int w, int h, PixelFn fn, int quality = 95);
void writeSolidJpeg(const std::string& path, int w, int h, unsigned char r, unsigned char g,
                    unsigned char b);

}  // namespace testing_support
