// Small vector helpers for the scene engine: 3-vectors, colours and a repeatable random stream.
#pragma once

#include <cmath>
#include <cstdint>

namespace zyl {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 v3(float x, float y, float z) { return Vec3{x, y, z}; }
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
// Lengths at or below 1e-8 return the fallback, so a zero vector gives straight up instead of NaN.
inline Vec3 normalize(Vec3 a, Vec3 fallback = {0, 1, 0}) {
    const float l = length(a);
    return l > 1e-8f ? a * (1.0f / l) : fallback;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float mixf(float a, float b, float t) { return a + (b - a) * t; }
// Clamps, then eases as 3t² − 2t³: 0.25 gives 0.15625, 0.5 gives 0.5.
inline float smooth01(float t) {
    t = clampf(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

inline Color mix(Color a, Color b, float t) {
    return {mixf(a.r, b.r, t), mixf(a.g, b.g, t), mixf(a.b, b.b, t), mixf(a.a, b.a, t)};
}
inline Color scaled(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
// The weights sum to 1, so white has luminance 1.
inline float luminance(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Hue in turns (0..1), full saturation and value: the rainbow used by the animated kinds.
inline Color hueColor(float hue, float value = 1.0f) {
    // Wraps any hue into 0..1, negatives too: -0.25 becomes 0.75, giving h 4.5, sector 4, f 0.5
    // and the colour {0.5, 0, 1}.
    hue -= std::floor(hue);
    const float h = hue * 6.0f;
    const float f = h - std::floor(h);
    // A hue just below 0 can round up to exactly 1, making h 6; the modulo sends it to sector 0,
    // red, like hue 0.
    const int i = int(h) % 6;
    const float q = 1.0f - f;
    Color c;
    switch (i) {
        case 0: c = {1, f, 0, 1}; break;
        case 1: c = {q, 1, 0, 1}; break;
        case 2: c = {0, 1, f, 1}; break;
        case 3: c = {0, q, 1, 1}; break;
        case 4: c = {f, 0, 1, 1}; break;
        default: c = {1, 0, q, 1}; break;
    }
    return scaled(c, value);
}

// xorshift32: cheap, repeatable, no allocation. Seeded per object so every run looks the same.
struct Random {
    uint32_t state = 0x9E3779B9u;
    // The seed is mixed by a multiply and an add; a zero state would make xorshift return 0
    // forever, so it becomes 1.
    explicit Random(uint32_t seed = 1) : state(seed * 2654435761u + 0x6A09E667u) {
        if (state == 0) state = 1;
    }
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // The top 24 bits over 2^24 give floats below 1, each exactly representable.
    float unit() { return float(next() >> 8) * (1.0f / 16777216.0f); }   // [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    // Rejection sampling: a point of the cube is kept only inside the unit ball, about 52% of
    // tries, so the number of draws varies.
    Vec3 inBall() {
        for (;;) {
            Vec3 p = {range(-1, 1), range(-1, 1), range(-1, 1)};
            if (dot(p, p) <= 1.0f) return p;
        }
    }
    Vec3 onSphere() { return normalize(inBall(), {0, 1, 0}); }
};

}  // namespace zyl
