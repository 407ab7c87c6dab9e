/*
 * Turns a camera's path settings and clock time into a View, then into the column-major projection
 * and view matrices the renderer loads. evaluateCamera takes the raw position from pathView, which
 * file cameras get from their model. It then adds the tracks' offsets through tweaked. A camera
 * with a negative scene index has its numbers scaled by the scene's radius and moved to its
 * centre. defaultView and applyHit serve scenes without a camera and the hit effect.
 */
#include "draw/CameraRig.h"

#include <cmath>

#include "model/ModelDraw.h"

namespace zyl {

namespace {

// Folds t into a 0→1→0 triangle with period 2. For example t=2.5 gives 0.5, t=1.5 gives 0.5, and
// t=-0.5 becomes 1.5 and then 0.5.
float pingPong(float t) {
    t -= 2.0f * std::floor(t * 0.5f);
    return t <= 1.0f ? t : 2.0f - t;
}

// Each axis swings about pos at its own frequency. The fixed 1.3 and 2.1 radian offsets keep y and
// z out of step with x, whose phase the camera gives in degrees.
Vec3 flyPoint(const Camera& c, float t) {
    return c.pos + Vec3{c.amp.x * std::sin(2 * PI * c.freq.x * t + c.phase * DEG),
                        c.amp.y * std::sin(2 * PI * c.freq.y * t + 1.3f),
                        c.amp.z * std::sin(2 * PI * c.freq.z * t + 2.1f)};
}

// A stroll: two slow incommensurate circles, so the walk never quite repeats.
Vec3 walkPoint(const Camera& c, float t) {
    // The speed is scaled by 0.01, so speed 100 turns the main circle by 1 radian per second.
    const float s = c.speed * 0.01f;
    return c.pos + Vec3{c.radius * (0.7f * std::sin(t * s * 1.0f) + 0.3f * std::sin(t * s * 2.3f + 1.0f)),
                        c.bob * std::sin(t * 2 * PI * c.bobSpeed),
                        c.radius * (0.7f * std::cos(t * s * 0.8f) + 0.3f * std::sin(t * s * 1.7f + 2.0f))};
}

}  // namespace

namespace {

// The tracks' settings over the path's view.
View tweaked(const Camera& c, View v) {
    // Eye and target move by the same offset, so the direction of view is kept. fovSet overrides
    // only when it is positive.
    v.eye = v.eye + c.moveBy;
    v.target = v.target + c.moveBy;
    v.roll += c.rollBy;
    if (c.fovSet > 0) v.fov = c.fovSet;
    return v;
}

View pathView(const Camera& c, const Scene& scene);

}  // namespace

// The tweaks come after pathView's scene-unit scaling, so moveBy stays in world units even for
// cameras made for every scene.
View evaluateCamera(const Camera& c, const Scene& scene) { return tweaked(c, pathView(c, scene)); }

namespace {

View pathView(const Camera& c, const Scene& scene) {
    // File cameras come straight from the model and skip time, scene scaling and roll here; only
    // tweaked touches them.
    if (c.path == Path::File) return fileCameraView(c, scene);
    const float t = c.clock.seconds();
    View v;
    v.fov = c.fov;
    v.target = c.target;
    switch (c.path) {
        case Path::Fixed: v.eye = c.pos; break;
        case Path::Orbit: {
            // The angle is in degrees: phase plus speed degrees per second. For example phase 90,
            // speed 30 and t=3 give 180°.
            const float a = (c.phase + c.speed * t) * DEG;
            v.eye = c.target + Vec3{std::cos(a) * c.radius, c.height + c.bob * std::sin(t * 2 * PI * c.bobSpeed), std::sin(a) * c.radius};
            break;
        }
        case Path::Dolly: {
            // The period is floored at 0.01 s so the division never hits zero. The eye goes
            // from→to in one period and back in the next, eased by smooth01.
            const float period = c.period > 0.01f ? c.period : 0.01f;
            v.eye = lerp(c.from, c.to, smooth01(pingPong(t / period)));
            break;
        }
        case Path::Fly:
            v.eye = flyPoint(c, t);
            // Without an explicit target, the fly camera looks at where it will be lead seconds
            // later.
            if (!c.hasTarget) v.target = flyPoint(c, t + c.lead);
            break;
        case Path::File: break;
        case Path::Walk: {
            // A stroller looks where he goes, and keeps glancing at what the scene is about.
            v.eye = walkPoint(c, t);
            Vec3 ahead = walkPoint(c, t + c.lead * 4.0f);
            // The point ahead is dropped below the eye by 15% of the height, then blended halfway
            // toward the camera's target.
            ahead.y = v.eye.y - c.height * 0.15f;
            v.target = lerp(ahead, c.target, 0.5f);
            break;
        }
    }
    // A negative scene marks a camera made for every scene, so its numbers are in scene radii
    // around the scene's centre.
    if (c.scene < 0) {
        v.eye = scene.center + v.eye * scene.radius;
        v.target = scene.center + v.target * scene.radius;
    }
    // Roll grows steadily by rollSpeed degrees per second.
    v.roll = c.roll + c.rollSpeed * t;
    return v;
}

}  // namespace

View defaultView(const Scene& scene, float seconds) {
    View v;
    // Turns 8 degrees per second around the centre, 2.4 radii out and 0.8 radii up.
    const float a = seconds * 8.0f * DEG;
    v.target = scene.center;
    v.eye = scene.center + Vec3{std::cos(a) * 2.4f, 0.8f, std::sin(a) * 2.4f} * scene.radius;
    return v;
}

void applyHit(View& view, float strength, float seconds, float sceneRadius) {
    if (strength <= 0) return;
    // Squaring makes the punch fade fast. Strength 0.5 gives k 0.25, so the fov narrows by 7%
    // rather than the full 28%.
    const float k = strength * strength;
    view.fov *= 1.0f - 0.28f * k;
    const float shake = 0.04f * sceneRadius * k;
    // Three unrelated sine rates give a jitter that doesn't look periodic. The target moves half
    // as far, so the view shakes in angle as well as in place.
    const Vec3 offset = {std::sin(seconds * 61.0f), std::sin(seconds * 47.0f + 1.0f), std::sin(seconds * 53.0f + 2.0f)};
    view.eye = view.eye + offset * shake;
    view.target = view.target + offset * (shake * 0.5f);
}

void perspectiveMatrix(float fovDeg, float aspect, float nearPlane, float farPlane, float out[16]) {
    // The fov is clamped to 5..170 degrees so the tangent stays finite and positive. For example
    // 60 gives f = 1/tan(30°) ≈ 1.732.
    const float f = 1.0f / std::tan(clampf(fovDeg, 5.0f, 170.0f) * DEG * 0.5f);
    for (int i = 0; i < 16; ++i) out[i] = 0;
    out[0] = f / aspect;
    out[5] = f;
    out[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    out[11] = -1;
    out[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
}

void lookAtMatrix(const View& view, float out[16]) {
    const Vec3 f = normalize(view.target - view.eye, {0, 0, -1});
    Vec3 side = cross(f, view.up);
    // When the line of sight runs along up, the cross product vanishes, so world z stands in as
    // up.
    if (length(side) < 1e-5f) side = cross(f, Vec3{0, 0, 1});
    side = normalize(side, {1, 0, 0});
    const Vec3 upright = cross(side, f);
    // Roll turns side and upright about the line of sight before they become the matrix rows.
    const float r = view.roll * DEG, cr = std::cos(r), sr = std::sin(r);
    const Vec3 s = side * cr + upright * sr;
    const Vec3 u = upright * cr - side * sr;
    // The rows s, u and -f are laid out column-major, with the eye projected on each axis as the
    // translation.
    const float m[16] = {s.x, u.x, -f.x, 0, s.y, u.y, -f.y, 0, s.z, u.z, -f.z, 0,
                         -dot(s, view.eye), -dot(u, view.eye), dot(f, view.eye), 1};
    for (int i = 0; i < 16; ++i) out[i] = m[i];
}

}  // namespace zyl
