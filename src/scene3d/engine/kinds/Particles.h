// Particle emitters: a fixed pool per emitter, simulated by real time and drawn as camera-facing
// sprites.
#pragma once

#include "kinds/Mesh.h"
#include "World.h"

namespace zyl {

constexpr int PARTICLE_POOL_MAX = 4096;

// Sizes the emitter's pool for its rate, life and burst size (capped at PARTICLE_POOL_MAX).
void preparePool(Emitter& e);
// Advances by `seconds`; spawns only while the emitter is on.
void simulate(Emitter& e, float seconds);
// Draws the live particles as quads spanned by the camera's right and up vectors, their colour
// times `brightness`. The caller has set blending, depth and the sprite texture.
void drawParticles(const Emitter& e, Vec3 right, Vec3 up, Pass pass, float brightness = 1.0f);

}  // namespace zyl
