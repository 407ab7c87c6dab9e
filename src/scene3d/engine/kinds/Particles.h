// Particle emitters: a fixed pool per emitter, its particles worked out from the emitter's time and drawn as camera-facing
// sprites.
#pragma once

#include "kinds/Mesh.h"
#include "World.h"

namespace zyl {

constexpr int PARTICLE_POOL_MAX = 4096;

// Sizes the emitter's pool for its rate, life and burst size (capped at PARTICLE_POOL_MAX).
void preparePool(Emitter& e);
// Back to the emitter's start: no particles, its time at 0.
void resetParticles(Emitter& e);
// Advances the emitter's time by `seconds` (noting a switch on or off first).
void simulate(Emitter& e, float seconds);
// Sets the pool to the particles alive at the emitter's time. Each particle is born on a fixed
// grid of that time while the emitter is on, and its path is a function of its age alone, so the
// same time shows the same particles however it was reached.
void gatherLive(Emitter& e);
// Draws the live particles as quads spanned by the camera's right and up vectors, their colour
// times `brightness`. The caller has set blending, depth and the sprite texture.
void drawParticles(const Emitter& e, Vec3 right, Vec3 up, Pass pass, float brightness = 1.0f);

}  // namespace zyl
