// The frame on screen as a PNG file named by music time ("shot_0m41s250.png"), never over an
// existing file: a second shot at the same time becomes "shot_0m41s250_2.png".
#pragma once

#include <string>

namespace overlay {

struct ScreenshotResult {
    bool ok = false;
    std::string text;  // the file's path, or what went wrong, naming the file
};

// The file name for a music time, without suffix.
std::string screenshotName(float musicTime);

// Reads the back buffer of the window's framebuffer (w x h from the bottom-left corner) and
// writes it into `folder`. The file is written under a temporary name beside and renamed when
// complete, so a reader never sees half a picture.
ScreenshotResult saveScreenshot(const char* folder, float musicTime, int w, int h);

}  // namespace overlay
