// Pixel painting for the show's pictures: a float RGB picture painted through a function of
// display coordinates, so shapes come out with the proportions (and the way up) they have on
// screen, however the picture is later stretched or turned by the quad that shows it.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace paint {

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a * (1.0f - t) + b * t; }
inline Rgb grey(float v) { return {v, v, v}; }

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Repeatable noise in [0, 1) from integer coordinates.
inline float hashNoise(int x, int y, int seed) {
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFFF) / float(0x1000000);
}

// How a picture is shown: the size of the area it covers on screen, and whether the quad turns
// it half round (the skin quad does: the first row lies along the bottom edge and the first
// column along the right edge).
struct Display {
    float width;
    float height;
    bool turned;
};

class Picture {
public:
    Picture(int width, int height) : width_(width), height_(height), rgb_(size_t(width) * size_t(height)) {}
    int width() const { return width_; }
    int height() const { return height_; }

    // Sets every pixel to fn(u, v, pixel): u, v are the pixel centre's place on screen, from the
    // top-left of the displayed area, and `pixel` is the on-screen size of one picture pixel.
    void paint(const Display& display, const std::function<Rgb(float u, float v, float pixel)>& fn);

    // Writes a baseline JPEG; false (with a message) on failure.
    bool save(const std::string& path, int quality = 90) const;

private:
    int width_, height_;
    std::vector<Rgb> rgb_;
};

}  // namespace paint
