/*
 * Builds one procedural 128×128 RGBA texture for each TextureId before Count, filling it on the
 * CPU from the texel function at the same place in `makers`, and uploads each with a full mipmap
 * chain. ensure makes them once and puts back whatever 2D texture was bound before. bind either
 * enables texturing and binds one name, or disables texturing for None or before ensure has run.
 * release deletes the textures and zeroes the names, so a later ensure makes them again.
 */
#include "draw/Textures.h"

#include <cmath>
#include <vector>

#include "VecMath.h"

namespace zyl {

namespace {

// Must stay a power of two: hashNoise wraps with SIZE - 1, and the mipmap loop halves it down to
// exactly 1.
constexpr int SIZE = 128;

using Texel = void (*)(float u, float v, float out[4]);

void gridTexel(float u, float v, float out[4]) {
    // Distance in texels to the nearest tile border. At the first texel centre (u = 0.5/128) du =
    // 0.5, so line = exp(-0.25/6) ≈ 0.96 and the edge is near white and opaque. In the middle d =
    // 64, so line ≈ 0, giving brightness 0.05 and alpha 0.25.
    const float du = std::min(u, 1 - u) * SIZE, dv = std::min(v, 1 - v) * SIZE;
    const float d = std::min(du, dv);
    const float line = std::exp(-d * d / 6.0f);
    const float i = 0.05f + 0.95f * line;
    out[0] = out[1] = out[2] = i;
    out[3] = 0.25f + 0.75f * line;
}

// One cosine cycle across v: band is 1 at v = 0 and v = 1 and 0 at v = 0.5. Brightness therefore
// runs from 1.0 down to 0.55, and alpha follows it.
void stripesTexel(float, float v, float out[4]) {
    const float band = 0.5f + 0.5f * std::cos(v * 2 * PI);
    const float i = 0.55f + 0.45f * band * band;
    out[0] = out[1] = out[2] = i;
    out[3] = 0.3f + 0.7f * i;
}

void checkerTexel(float u, float v, float out[4]) {
    // Quadrants of a 2×2 checker. du and dv are positions inside a quadrant in 0..1, and texels
    // within 0.03 of a quadrant edge are darkened to 0.6 as grout.
    const bool odd = (u < 0.5f) != (v < 0.5f);
    const float du = std::fmod(u, 0.5f) * 2, dv = std::fmod(v, 0.5f) * 2;
    const float grout = std::min(std::min(du, 1 - du), std::min(dv, 1 - dv)) < 0.03f ? 0.6f : 1.0f;
    const float i = (odd ? 1.0f : 0.35f) * grout;
    out[0] = out[1] = out[2] = i;
    out[3] = 1;
}

// Maps u and v to -1..1 about the centre. A broad falloff plus a tight core brighter by 0.6 can
// add up to more than 1 near the middle, and the clamp caps alpha there.
void spriteTexel(float u, float v, float out[4]) {
    const float x = u * 2 - 1, y = v * 2 - 1;
    const float r2 = x * x + y * y;
    const float a = std::exp(-r2 * 5.0f) * (1 - smooth01(r2)) + 0.6f * std::exp(-r2 * 40.0f);
    out[0] = out[1] = out[2] = 1;
    out[3] = clampf(a, 0, 1);
}

// Coordinates are wrapped to the texture size before hashing, so the lattice repeats and the noise
// tiles. The result lies in 0..1.
float hashNoise(int x, int y) {
    uint32_t h = uint32_t(x & (SIZE - 1)) * 73856093u ^ uint32_t(y & (SIZE - 1)) * 19349663u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h & 0xFFFF) / 65535.0f;
}

// Four octaves with cells 8, 16, 32, 64 and amplitudes 0.5, 0.25, 0.125, 0.0625, so sum stays
// below 0.9375. The lattice index wraps at `cell`, making each octave tile across 0..1. `step`
// spreads an octave's lattice over the hash grid.
void noiseTexel(float u, float v, float out[4]) {
    float sum = 0, amp = 0.5f;
    for (int cell = 8; cell <= 64; cell *= 2, amp *= 0.5f) {
        const float x = u * float(cell), y = v * float(cell);
        const int ix = int(x), iy = int(y);
        const float tx = smooth01(x - float(ix)), ty = smooth01(y - float(iy));
        const int step = SIZE / cell;
        auto at = [&](int a, int b) { return hashNoise((a % cell) * step, (b % cell) * step); };
        sum += amp * mixf(mixf(at(ix, iy), at(ix + 1, iy), tx), mixf(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
    }
    const float i = 0.6f + 0.5f * sum;
    out[0] = out[1] = out[2] = clampf(i, 0, 1);
    out[3] = 1;
}

void upload(GLuint name, Texel texel) {
    std::vector<unsigned char> level(size_t(SIZE) * SIZE * 4);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            float c[4];
            // Each texel is sampled at its centre, so (x + 0.5)/SIZE never reaches 0 or 1.
            texel((float(x) + 0.5f) / SIZE, (float(y) + 0.5f) / SIZE, c);
            for (int k = 0; k < 4; ++k) level[size_t((y * SIZE + x) * 4 + k)] = (unsigned char)(clampf(c[k], 0, 1) * 255.0f + 0.5f);
        }
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Mipmaps by box filter: distant grid lines fade instead of shimmering.
    int size = SIZE;
    // Levels run at sizes 128, 64, …, 1, which is eight uploads (lod 0 to 7). Each next level
    // averages 2×2 texels, and the +2 rounds to nearest.
    for (int lod = 0; size >= 1; ++lod, size /= 2) {
        glTexImage2D(GL_TEXTURE_2D, lod, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        if (size == 1) break;
        const int half = size / 2;
        std::vector<unsigned char> next(size_t(half) * half * 4);
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x)
                for (int k = 0; k < 4; ++k) {
                    auto at = [&](int xx, int yy) { return int(level[size_t((yy * size + xx) * 4 + k)]); };
                    next[size_t((y * half + x) * 4 + k)] =
                        (unsigned char)((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4);
                }
        level.swap(next);
    }
}

}  // namespace

// Repeated calls return at once. The caller's binding is saved first, because upload rebinds
// GL_TEXTURE_2D for every texture.
void Textures::ensure() {
    if (made_) return;
    glGenTextures(int(TextureId::Count), names_);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    const Texel makers[int(TextureId::Count)] = {gridTexel, stripesTexel, checkerTexel, spriteTexel, noiseTexel};
    for (int i = 0; i < int(TextureId::Count); ++i) upload(names_[i], makers[i]);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    made_ = true;
}

void Textures::bind(TextureId id) const {
    // Before ensure the names are all 0, so texturing is switched off rather than binding them.
    if (id == TextureId::None || !made_) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, names_[int(id)]);
}

void Textures::release() {
    if (made_) glDeleteTextures(int(TextureId::Count), names_);
    // Names are zeroed even when nothing was made, so the state always matches made_.
    for (GLuint& n : names_) n = 0;
    made_ = false;
}

}  // namespace zyl
