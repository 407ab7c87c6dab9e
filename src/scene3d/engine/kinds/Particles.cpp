#define GL_GLEXT_PROTOTYPES 1
#include "kinds/Particles.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zyl {

namespace {

Vec3 jitterDirection(Random& rng, Vec3 dir, float spread) {
    return normalize(normalize(dir) + rng.inBall() * spread);
}

// A particle's own random numbers: from the emitter's seed and its number, never from the
// order in which particles happened to be made.
Random particleRandom(const Emitter& e, int64_t number, uint32_t salt) {
    uint64_t x = uint64_t(number) * 0x9E3779B97F4A7C15ull ^ (uint64_t(e.rng.state) << 17) ^ salt;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return Random(uint32_t(x ^ (x >> 32)));
}

// Where a particle is `age` seconds after it left `at` with `vel`: gravity along y and a drag
// that slows it in proportion to its speed, solved exactly so any step size gives the same place.
void flight(const Emitter& e, Vec3 at, Vec3 vel, float age, Particle& p) {
    const float d = e.drag, g = e.gravity;
    if (d > 1e-4f) {
        const float decay = std::exp(-d * age);
        const float gone = (1.0f - decay) / d;   // distance per unit of starting speed
        const float terminal = g / d;
        p.pos = at + vel * gone;
        p.pos.y = at.y + terminal * age + (vel.y - terminal) * gone;
        p.vel = vel * decay;
        p.vel.y = terminal + (vel.y - terminal) * decay;
    } else {
        p.pos = at + vel * age;
        p.pos.y += 0.5f * g * age * age;
        p.vel = vel;
        p.vel.y += g * age;
    }
}

// How particle `number` of a stream starts: place, velocity and tint.
void streamStart(const Emitter& e, Random& rng, Vec3& at, Vec3& vel, Color& tint) {
    const float speed = e.speed * rng.range(1.0f - e.jitter, 1.0f + e.jitter);
    tint = e.rainbow ? hueColor(rng.unit()) : Color{1, 1, 1, 1};
    switch (e.shape) {
        case EmitShape::Box:
            at = e.pos + mul(Vec3{rng.range(-1, 1), rng.range(-1, 1), rng.range(-1, 1)}, e.box);
            vel = jitterDirection(rng, e.dir, e.spread) * speed;
            break;
        case EmitShape::Ring: {
            const float a = rng.range(0, 2 * PI);
            const Vec3 out = {std::cos(a), 0, std::sin(a)};
            at = e.pos + out * e.radius;
            vel = normalize(out * 0.3f + normalize(e.dir) + rng.inBall() * e.spread) * speed;
            break;
        }
        default:
            at = e.pos + rng.inBall() * e.radius * 0.1f;
            vel = jitterDirection(rng, e.dir, e.spread) * speed;
            break;
    }
}

bool wasOn(const Emitter& e, double t) {
    for (int i = 0; i < e.spanCount; ++i)
        if (t >= e.spans[i].from && t < e.spans[i].to) return true;
    return false;
}

// Notes the emitter being switched on or off at its current time.
void followSwitch(Emitter& e) {
    if (e.on == e.spanOpen) return;
    if (e.on) {
        if (e.spanCount == Emitter::ON_SPANS) {   // the oldest span's particles are long gone
            for (int i = 1; i < Emitter::ON_SPANS; ++i) e.spans[i - 1] = e.spans[i];
            --e.spanCount;
        }
        e.spans[e.spanCount++] = {e.time, 1e300};
    } else if (e.spanCount > 0) {
        e.spans[e.spanCount - 1].to = e.time;
    }
    e.spanOpen = e.on;
}

}  // namespace

// Births lie on a fixed grid of the emitter's time (every 1 / rate seconds), newest first, so the
// pool holds the youngest when it is full.
void gatherLive(Emitter& e) {
    e.alive = 0;
    if (!(e.rate > 0) || e.pool.empty() || e.spanCount == 0) return;
    const double period = 1.0 / double(e.rate);
    const double oldest = e.time - double(e.life) * 1.3;
    const bool burst = e.shape == EmitShape::Burst;
    const int perBirth = burst ? std::max(1, e.count) : 1;
    // A bound on the births looked at, so a very high rate switched off costs no more than a full pool.
    int looked = 0;
    for (int64_t n = int64_t(std::floor(e.time / period)); n >= 0 && looked < 65536; --n, ++looked) {
        const double born = double(n) * period;
        if (born < oldest || e.alive >= int(e.pool.size())) break;
        if (!wasOn(e, born)) continue;
        const float age = float(e.time - born);
        Vec3 at, vel;
        Color tint;
        Random shared = particleRandom(e, n, 0x51u);
        if (burst) {
            at = e.pos + mul(shared.inBall(), e.box);
            tint = e.rainbow ? hueColor(shared.unit()) : Color{1, 1, 1, 1};
        }
        for (int i = 0; i < perBirth && e.alive < int(e.pool.size()); ++i) {
            Random rng = particleRandom(e, n * perBirth + i, 0xA7u);
            if (burst)
                vel = rng.onSphere() * (e.speed * rng.range(1.0f - e.jitter, 1.0f));
            else
                streamStart(e, rng, at, vel, tint);
            const float life = e.life * rng.range(0.7f, 1.3f);
            if (age >= life) continue;
            Particle& p = e.pool[size_t(e.alive++)];
            flight(e, at, vel, age, p);
            p.age = age;
            p.life = life;
            p.tint = tint;
        }
    }
}

void preparePool(Emitter& e) {
    float wanted = e.shape == EmitShape::Burst
                       ? float(e.count) * std::ceil(e.rate * e.life * 1.3f + 1.0f)
                       : e.rate * e.life * 1.35f + 8.0f;
    wanted = clampf(wanted, 8.0f, float(PARTICLE_POOL_MAX));
    e.pool.assign(size_t(wanted), Particle{});
    resetParticles(e);
}

void resetParticles(Emitter& e) {
    e.alive = 0;
    e.spawnDebt = 0;
    e.burstTimer = 0;
    e.time = 0;
    e.spanCount = 0;
    e.spanOpen = false;
}

void simulate(Emitter& e, float seconds) {
    followSwitch(e);
    if (seconds > 0) e.time += double(seconds);
}

void drawParticles(const Emitter& e, Vec3 right, Vec3 up, Pass pass, float brightness) {
    if (e.alive == 0) return;
    const float glow = (pass == Pass::Glow ? e.glow : 1.0f) * brightness;
    if (glow <= 0) return;
    // One draw from arrays, never a glBegin/glEnd stream: the driver cuts such a stream where its
    // vertex buffer fills, which moves with everything drawn since the program started, and a cut
    // through the sprites changes the rounding of their blend. The picture at a time would then
    // depend on how the run came there (a slice against the whole capture). The triangles are the
    // ones the driver made of each quad.
    struct SpriteVertex {
        float x, y, z, s, t, r, g, b, a;
    };
    constexpr int VERTICES_MAX = PARTICLE_POOL_MAX * 4;
    static SpriteVertex vertices[VERTICES_MAX];
    static GLushort corners[PARTICLE_POOL_MAX * 6];
    static_assert(VERTICES_MAX <= 65536, "a corner is an unsigned short");
    static const bool cornersMade = [] {
        const int quadTriangles[6] = {0, 1, 3, 1, 2, 3};
        for (int i = 0; i < PARTICLE_POOL_MAX; ++i)
            for (int k = 0; k < 6; ++k) corners[i * 6 + k] = GLushort(i * 4 + quadTriangles[k]);
        return true;
    }();
    (void)cornersMade;
    const int count = std::min(e.alive, PARTICLE_POOL_MAX);
    SpriteVertex* v = vertices;
    for (int i = 0; i < count; ++i) {
        const Particle& p = e.pool[size_t(i)];
        const float t = p.age / p.life;
        const Color base = mix(e.color, e.color2, t);
        const float fade = smooth01(t * 8.0f) * (1.0f - t * t);
        const float r = base.r * p.tint.r * glow, g = base.g * p.tint.g * glow, b = base.b * p.tint.b * glow;
        const float a = base.a * fade;
        const float size = mixf(e.size, e.sizeEnd, t);
        const Vec3 ri = right * size, u = up * size;
        const Vec3 q[4] = {p.pos - ri - u, p.pos + ri - u, p.pos + ri + u, p.pos - ri + u};
        static const float kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) *v++ = {q[k].x, q[k].y, q[k].z, kCorner[k][0], kCorner[k][1], r, g, b, a};
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(SpriteVertex), &vertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(SpriteVertex), &vertices[0].s);
    glColorPointer(4, GL_FLOAT, sizeof(SpriteVertex), &vertices[0].r);
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, corners);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace zyl
