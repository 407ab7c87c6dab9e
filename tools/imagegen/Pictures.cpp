/*
 * Each picture is a painter function over display coordinates, listed in all() with its file name,
 * pixel size and Display. Painters work from distances: a Lettering or ring set gives the distance
 * to a stroke's centre line. ink turns that distance into an antialiased edge (0.5 at d = half, 1
 * half a pixel inside), and halo turns it into a glow (1 inside, e^-1 one radius past the edge).
 * Colour pictures add these onto black; the skin masks subtract them from white.
 */
#include "imagegen/Pictures.h"

#include <algorithm>
#include <cmath>

#include "imagegen/Letters.h"

namespace pictures {

using paint::clamp01;
using paint::grey;
using paint::Lettering;
using paint::mix;
using paint::Rgb;
using paint::smoothstep;

namespace {

// A skin covers the whole 800 x 600 screen, turned half round; the loading picture is shown
// upright at 266 x 428.
constexpr paint::Display kSkin{800, 600, true};
constexpr paint::Display kLoading{266, 428, false};
// A skin painted as an image viewer shows it, for `z2dpack --skin --as-seen` (the starter show's).
constexpr paint::Display kUpright{800, 600, false};

// Ink of a stroke `d` away from its centre line, `half` wide: 1 inside, smooth over one pixel.
float ink(float d, float half, float pixel) { return clamp01(0.5f - (d - half) / pixel); }
// Soft light falling off with the distance past the stroke's edge.
float halo(float d, float half, float radius) { return std::exp(-std::max(d - half, 0.0f) / radius); }

// Distance to a horizontal segment from u0 to u1 at height y: only the part of u outside the span
// counts sideways.
float distanceToHorizontal(float u, float v, float u0, float u1, float y) {
    const float du = u < u0 ? u0 - u : (u > u1 ? u - u1 : 0.0f);
    return std::sqrt(du * du + (v - y) * (v - y));
}

// ---- skin: the logo word -------------------------------------------------------------------

const Lettering& logoWord() {
    static const float unit = 28.0f;
    // Width 20.8 grid steps x 28 = 582.4, so left = 108.8; top = 300 - 84 = 216 centres the
    // 168-unit-high word on v = 300.
    static const Lettering word("LUMO", (800.0f - Lettering::widthInUnits(4) * unit) * 0.5f, 300.0f - 3.0f * unit, unit);
    return word;
}
constexpr float kLogoHalf = 11.0f;

Rgb logoBase(float u, float v, float pixel) {
    const float d = logoWord().distance(u, v);
    const Rgb tint = mix(Rgb{0.15f, 0.85f, 1.0f}, Rgb{1.0f, 0.3f, 0.85f}, clamp01((u - 100.0f) / 600.0f));
    // A thin bright horizontal streak on v = 300 through the word's middle, falling off fast
    // vertically and slowly sideways.
    const float streak = std::exp(-std::fabs(v - 300.0f) / 2.5f) * std::exp(-std::fabs(u - 400.0f) / 260.0f);
    return tint * (0.75f * halo(d, kLogoHalf, 18.0f)) + mix(tint, grey(1), 0.55f) * ink(d, kLogoHalf, pixel) +
           Rgb{0.6f, 0.8f, 1.0f} * (0.8f * streak);
}

Rgb logoMask(float u, float v, float pixel) {
    const float d = logoWord().distance(u, v);
    return grey(1.0f - 0.92f * ink(d, kLogoHalf + 4.0f, pixel) - 0.25f * halo(d, kLogoHalf, 14.0f));
}

// ---- skin: the greetings title card --------------------------------------------------------

const Lettering& creditsWord() {
    static const float unit = 14.0f;
    // Nine letters: 36 + 8 x 1.6 = 48.8 steps x 14 = 683.2, so left = 58.4 and the word spans v =
    // 258 to 342, between the rules.
    static const Lettering word("GREETINGS", (800.0f - Lettering::widthInUnits(9) * unit) * 0.5f, 300.0f - 3.0f * unit,
                                unit);
    return word;
}
constexpr float kCreditsHalf = 5.0f;

float creditsRule(float u, float v) {
    // Two rules from u = 90 to 710, at v = 222 and 378, 36 units above and below the word.
    return std::min(distanceToHorizontal(u, v, 90, 710, 222), distanceToHorizontal(u, v, 90, 710, 378));
}

Rgb creditsBase(float u, float v, float pixel) {
    const float d = creditsWord().distance(u, v);
    const float r = creditsRule(u, v);
    const Rgb tint = mix(Rgb{1.0f, 0.8f, 0.3f}, Rgb{1.0f, 0.35f, 0.2f}, clamp01((v - 250.0f) / 100.0f));
    return tint * (0.7f * halo(d, kCreditsHalf, 10.0f)) + mix(tint, grey(1), 0.5f) * ink(d, kCreditsHalf, pixel) +
           tint * (0.8f * ink(r, 1.0f, pixel) + 0.35f * halo(r, 1.0f, 6.0f));
}

Rgb creditsMask(float u, float v, float pixel) {
    const float d = creditsWord().distance(u, v);
    const float r = creditsRule(u, v);
    // Word and rule darkness are combined with max, so where they overlap the mask is not darkened
    // twice.
    return grey(1.0f - 0.9f * std::max(ink(d, kCreditsHalf + 3.0f, pixel), ink(r, 2.5f, pixel)) -
                0.2f * halo(d, kCreditsHalf, 8.0f));
}

// ---- skins: rings, scanlines, vignette -----------------------------------------------------

constexpr float kRingRadii[] = {50, 110, 170, 230, 290};

// Ties keep the smaller ring, as only a strictly smaller distance replaces it: at r = 80 rings 50
// and 110 are both 30 away and nearest stays 0.
float ringDistance(float u, float v, int& nearest) {
    const float r = std::hypot(u - 400.0f, v - 300.0f);
    float best = 1e9f;
    for (int i = 0; i < 5; ++i) {
        const float d = std::fabs(r - kRingRadii[i]);
        if (d < best) best = d, nearest = i;
    }
    return best;
}

Rgb ringsBase(float u, float v, float pixel) {
    int i = 0;
    const float d = ringDistance(u, v, i);
    const Rgb tint = mix(Rgb{0.2f, 1.0f, 0.8f}, Rgb{0.7f, 0.3f, 1.0f}, float(i) / 4.0f);
    return tint * (0.8f * halo(d, 3.0f, 12.0f)) + mix(tint, grey(1), 0.5f) * ink(d, 3.0f, pixel);
}

Rgb ringsMask(float u, float v, float pixel) {
    int i = 0;
    const float d = ringDistance(u, v, i);
    return grey(1.0f - 0.85f * ink(d, 6.0f, pixel) - 0.2f * halo(d, 3.0f, 10.0f));
}

Rgb scanBase(float u, float v, float pixel) {
    const float line = 0.5f + 0.5f * std::cos(v * 2.0f * 3.14159265f / 9.0f);  // one line every 9 screen pixels
    // Grain cells are `pixel` display units square, roughly one picture pixel, whatever the
    // display scale.
    const float grain = paint::hashNoise(int(u / pixel), int(v / pixel), 7);
    const float value = 0.12f + 0.33f * line * line + 0.22f * grain;
    return Rgb{0.8f, 1.0f, 0.9f} * value;
}

Rgb vignetteBase(float u, float v, float) {
    // Corners sit hypot(400, 300) = 500 from the centre; within 75 units of it the picture stays
    // white, and corners fall to 0.07.
    const float r = std::hypot(u - 400.0f, v - 300.0f) / 500.0f;  // 1 at the corners
    return grey(1.0f - 0.93f * smoothstep(0.15f, 1.0f, r));
}

// ---- loading picture -----------------------------------------------------------------------

Rgb loadBackdrop(float u, float v, float) {
    Rgb c = mix(Rgb{0.04f, 0.05f, 0.16f}, Rgb{0.22f, 0.07f, 0.28f}, v / 428.0f);
    // Each entry is x, y and radius: full light inside 0.7 of the radius, none beyond it, and
    // overlapping discs add.
    static const float bokeh[][3] = {{40, 60, 30}, {200, 110, 45}, {90, 250, 25}, {230, 330, 35}, {60, 380, 20}};
    for (const auto& b : bokeh) {
        const float d = std::hypot(u - b[0], v - b[1]);
        c = c + Rgb{0.25f, 0.2f, 0.45f} * (0.5f * (1.0f - smoothstep(b[2] * 0.7f, b[2], d)));
    }
    return c;
}

const Lettering& titleWord() {
    static const float unit = 10.0f;
    // Width 208 units, left 29; the word spans v = 290 to 350, below the lens, which ends at v =
    // 250.
    static const Lettering word("LUMO", (266.0f - Lettering::widthInUnits(4) * unit) * 0.5f, 290.0f, unit);
    return word;
}
const Lettering& loadingWord() {
    static const float unit = 4.5f;
    static const Lettering word("LOADING", (266.0f - Lettering::widthInUnits(7) * unit) * 0.5f, 382.0f, unit);
    return word;
}

// A lens seen from the front: a dark barrel, glass shading from deep blue to cyan with faint
// inner rings, and a window's reflection near its top-left.
Rgb lens(Rgb paper, float u, float v, float pixel) {
    const float cx = 133.0f, cy = 150.0f;
    const float r = std::hypot(u - cx, v - cy);
    const Rgb barrel{0.12f, 0.13f, 0.18f};
    Rgb glass = mix(Rgb{0.3f, 0.9f, 1.0f}, Rgb{0.05f, 0.15f, 0.45f}, smoothstep(0.0f, 80.0f, r));
    glass = glass + grey(0.12f) * ink(std::fabs(r - 40.0f), 0.8f, pixel) + grey(0.1f) * ink(std::fabs(r - 62.0f), 0.8f, pixel);
    // Ellipse centred 28 left of and 30 above the lens centre, with half-axes 22 wide and 12 tall;
    // shine < 1 is inside it.
    const float shine = std::hypot((u - cx + 28.0f) / 22.0f, (v - cy + 30.0f) / 12.0f);
    glass = glass + grey(0.9f) * (1.0f - smoothstep(0.6f, 1.0f, shine));
    // Layers go barrel disc (radius 100), bevel ring at 88, then glass disc (radius 78) on top,
    // each mixed in by its own antialiased edge.
    Rgb c = mix(paper, barrel, ink(r, 100.0f, pixel));
    c = mix(c, grey(0.55f), ink(std::fabs(r - 88.0f), 1.5f, pixel));  // a bright bevel on the barrel
    return mix(c, glass, ink(r, 78.0f, pixel));
}

Rgb loadTitle(float u, float v, float pixel) {
    const Rgb paper = mix(Rgb{1.0f, 0.98f, 0.94f}, Rgb{0.86f, 0.92f, 1.0f}, v / 428.0f);
    Rgb c = lens(paper, u, v, pixel);
    c = mix(c, Rgb{0.05f, 0.1f, 0.3f}, ink(titleWord().distance(u, v), 3.6f, pixel));
    c = mix(c, Rgb{0.2f, 0.35f, 0.7f}, ink(loadingWord().distance(u, v), 1.6f, pixel));
    return c;
}

// ---- skin as seen: the starter show's title, white mask = the picture, black = the scene ----

const Lettering& startWord() {
    static const float unit = 24.0f;
    // Five letters: 26.4 steps x 24 = 633.6, left 83.2, spanning v = 120 to 264, the same range
    // the tint in startBase spans.
    static const Lettering word("START", (800.0f - Lettering::widthInUnits(5) * unit) * 0.5f, 120.0f, unit);
    return word;
}
constexpr float kStartHalf = 9.0f;

Rgb startBase(float u, float v, float pixel) {
    const float d = startWord().distance(u, v);
    const Rgb tint = mix(Rgb{1.0f, 0.8f, 0.2f}, Rgb{1.0f, 0.35f, 0.2f}, clamp01((v - 120.0f) / 144.0f));
    return tint * (0.7f * halo(d, kStartHalf, 16.0f)) + mix(tint, grey(1), 0.5f) * ink(d, kStartHalf, pixel);
}

Rgb startMask(float u, float v, float pixel) {
    const float d = startWord().distance(u, v);
    // Opposite polarity to the skin masks: white on the widened letters and glow, black elsewhere,
    // clamped since ink and halo can sum past 1.
    return grey(clamp01(ink(d, kStartHalf + 3.0f, pixel) + 0.6f * halo(d, kStartHalf, 12.0f)));
}

}  // namespace

const std::vector<PictureJob>& all() {
    static const std::vector<PictureJob> jobs = {
        {"load_a.jpg", 256, 256, kLoading, loadBackdrop},
        {"load_b.jpg", 256, 256, kLoading, loadTitle},
        {"skin_logo.jpg", 512, 256, kSkin, logoBase},
        {"skin_logo_mask.jpg", 512, 256, kSkin, logoMask},
        {"skin_scan.jpg", 256, 256, kSkin, scanBase},
        {"skin_vignette.jpg", 256, 256, kSkin, vignetteBase},
        {"skin_rings.jpg", 256, 256, kSkin, ringsBase},
        {"skin_rings_mask.jpg", 256, 256, kSkin, ringsMask},
        {"skin_credits.jpg", 512, 256, kSkin, creditsBase},
        {"skin_credits_mask.jpg", 512, 256, kSkin, creditsMask},
        {"starter_title.jpg", 512, 256, kUpright, startBase},
        {"starter_title_mask.jpg", 512, 256, kUpright, startMask},
    };
    return jobs;
}

}  // namespace pictures
