// iMouse in author mode: the left button as the window saw it, in pixels of the show's picture.
#include <algorithm>
#include <cstdint>

#include "app/AuthorMode.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"

namespace author {

void shaderMouse(const platform::MouseDrag& m, const LetterBox& box, int pictureWidth, int pictureHeight,
                 int windowHeight, float out[4]) {
    std::fill(out, out + 4, 0.0f);
    if (!m.pressed || box.width <= 0 || box.height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return;
    // A window pixel (from the top left) to a picture pixel (from the bottom left), kept inside.
    const auto px = [&](int x) {
        return float(std::clamp(int((int64_t(x) - box.x) * pictureWidth / box.width), 0, pictureWidth - 1));
    };
    const auto py = [&](int y) {
        const int64_t up = int64_t(windowHeight) - 1 - y - box.y;
        return float(std::clamp(int(up * pictureHeight / box.height), 0, pictureHeight - 1));
    };
    out[0] = px(m.x);
    out[1] = py(m.y);
    // Where it went down: positive while held, negative once let go (-0 stays 0: a press in
    // the bottom-left pixel reads as not held).
    const float sign = m.held ? 1.0f : -1.0f;
    out[2] = sign * px(m.downX);
    out[3] = sign * py(m.downY);
}

void followMouse(DemoEngine& engine, const Canvas* canvas) {
    int w = 0, h = 0;
    platform::windowSize(w, h);
    const bool scaled = canvas && canvas->active();
    const LetterBox box = scaled ? fitFourThree(w, h) : LetterBox{0, 0, w, h};
    shaderMouse(platform::mouseDrag(), box, scaled ? canvas->width() : w, scaled ? canvas->height() : h, h,
                engine.shaderLayers.mouse);
}

}  // namespace author
