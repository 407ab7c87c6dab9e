#include "kinds/Particles.h"

#include <algorithm>
#include <cmath>

namespace zyl {

namespace {

Vec3 jitterDirection(Random& rng, Vec3 dir, float spread) {
    return normalize(normalize(dir) + rng.inBall() * spread);
}

void spawnOne(Emitter& e, Vec3 at, Vec3 vel, Color tint) {
    if (e.alive >= int(e.pool.size())) return;
    Particle& p = e.pool[size_t(e.alive++)];
    p.pos = at;
    p.vel = vel;
    p.age = 0;
    p.life = e.life * e.rng.range(0.7f, 1.3f);
    p.tint = tint;
}

void spawnBurst(Emitter& e) {
    const Vec3 centre = e.pos + mul(e.rng.inBall(), e.box);
    const Color tint = e.rainbow ? hueColor(e.rng.unit()) : Color{1, 1, 1, 1};
    for (int i = 0; i < e.count; ++i) {
        const float speed = e.speed * e.rng.range(1.0f - e.jitter, 1.0f);
        spawnOne(e, centre, e.rng.onSphere() * speed, tint);
    }
}

void spawnStream(Emitter& e) {
    const float speed = e.speed * e.rng.range(1.0f - e.jitter, 1.0f + e.jitter);
    const Color tint = e.rainbow ? hueColor(e.rng.unit()) : Color{1, 1, 1, 1};
    switch (e.shape) {
        case EmitShape::Box: {
            const Vec3 at = e.pos + mul(Vec3{e.rng.range(-1, 1), e.rng.range(-1, 1), e.rng.range(-1, 1)}, e.box);
            spawnOne(e, at, jitterDirection(e.rng, e.dir, e.spread) * speed, tint);
            break;
        }
        case EmitShape::Ring: {
            const float a = e.rng.range(0, 2 * PI);
            const Vec3 out = {std::cos(a), 0, std::sin(a)};
            spawnOne(e, e.pos + out * e.radius, normalize(out * 0.3f + normalize(e.dir) + e.rng.inBall() * e.spread) * speed, tint);
            break;
        }
        default:
            spawnOne(e, e.pos + e.rng.inBall() * e.radius * 0.1f, jitterDirection(e.rng, e.dir, e.spread) * speed, tint);
            break;
    }
}

}  // namespace

void preparePool(Emitter& e) {
    float wanted = e.shape == EmitShape::Burst
                       ? float(e.count) * std::ceil(e.rate * e.life * 1.3f + 1.0f)
                       : e.rate * e.life * 1.35f + 8.0f;
    wanted = clampf(wanted, 8.0f, float(PARTICLE_POOL_MAX));
    e.pool.assign(size_t(wanted), Particle{});
    e.alive = 0;
    e.spawnDebt = 0;
    e.burstTimer = 0;
}

void simulate(Emitter& e, float seconds) {
    if (seconds <= 0) return;
    const float drag = std::max(0.0f, 1.0f - e.drag * seconds);
    for (int i = 0; i < e.alive;) {
        Particle& p = e.pool[size_t(i)];
        p.age += seconds;
        if (p.age >= p.life) {
            p = e.pool[size_t(--e.alive)];   // swap-remove: order does not matter for additive sprites
            continue;
        }
        p.vel.y += e.gravity * seconds;
        p.vel = p.vel * drag;
        p.pos = p.pos + p.vel * seconds;
        ++i;
    }
    if (!e.on) {
        e.spawnDebt = 0;
        return;
    }
    if (e.shape == EmitShape::Burst) {
        e.burstTimer -= seconds;
        while (e.burstTimer <= 0) {
            spawnBurst(e);
            e.burstTimer += e.rate > 0 ? 1.0f / e.rate : 1e9f;
        }
        return;
    }
    e.spawnDebt += e.rate * seconds;
    while (e.spawnDebt >= 1.0f) {
        spawnStream(e);
        e.spawnDebt -= 1.0f;
    }
}

void drawParticles(const Emitter& e, Vec3 right, Vec3 up, Pass pass, float brightness) {
    if (e.alive == 0) return;
    const float glow = (pass == Pass::Glow ? e.glow : 1.0f) * brightness;
    if (glow <= 0) return;
    glBegin(GL_QUADS);
    for (int i = 0; i < e.alive; ++i) {
        const Particle& p = e.pool[size_t(i)];
        const float t = p.age / p.life;
        const Color base = mix(e.color, e.color2, t);
        const float fade = smooth01(t * 8.0f) * (1.0f - t * t);
        glColor4f(base.r * p.tint.r * glow, base.g * p.tint.g * glow, base.b * p.tint.b * glow, base.a * fade);
        const float size = mixf(e.size, e.sizeEnd, t);
        const Vec3 r = right * size, u = up * size;
        const Vec3 a = p.pos - r - u, b = p.pos + r - u, c = p.pos + r + u, d = p.pos - r + u;
        glTexCoord2f(0, 0); glVertex3f(a.x, a.y, a.z);
        glTexCoord2f(1, 0); glVertex3f(b.x, b.y, b.z);
        glTexCoord2f(1, 1); glVertex3f(c.x, c.y, c.z);
        glTexCoord2f(0, 1); glVertex3f(d.x, d.y, d.z);
    }
    glEnd();
}

}  // namespace zyl
