/*
 * Maps each picture pixel to its place on the displayed area and stores the painter's colour
 * there, then converts the float picture to bytes for the JPEG writer.
 */
#include "imagegen/Paint.h"

#include <cstdio>

#include "common/JpegWriter.h"

namespace paint {

void Picture::paint(const Display& display, const std::function<Rgb(float, float, float)>& fn) {
    const float sx = display.width / float(width_);
    const float sy = display.height / float(height_);
    // One size serves both axes: 512 x 256 shown at 800 x 600 gives 1.5625 and 2.34375, so about
    // 1.95.
    const float pixel = 0.5f * (sx + sy);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float u = (float(x) + 0.5f) * sx;
            float v = (float(y) + 0.5f) * sy;
            // Pixel (0, 0) then lands near (799.2, 598.8), the bottom-right corner.
            if (display.turned) {
                u = display.width - u;
                v = display.height - v;
            }
            rgb_[size_t(y) * size_t(width_) + size_t(x)] = fn(u, v, pixel);
        }
    }
}

bool Picture::save(const std::string& path, int quality) const {
    std::vector<unsigned char> bytes(rgb_.size() * 3);
    for (size_t i = 0; i < rgb_.size(); ++i) {
        // Colours outside 0..1, such as added glows, are clipped before scaling to 0..255.
        bytes[i * 3 + 0] = static_cast<unsigned char>(std::lround(clamp01(rgb_[i].r) * 255.0f));
        bytes[i * 3 + 1] = static_cast<unsigned char>(std::lround(clamp01(rgb_[i].g) * 255.0f));
        bytes[i * 3 + 2] = static_cast<unsigned char>(std::lround(clamp01(rgb_[i].b) * 255.0f));
    }
    if (!writeJpegRgb(path.c_str(), width_, height_, bytes.data(), quality)) {
        std::fprintf(stderr, "imagegen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace paint
