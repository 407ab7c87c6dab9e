// Draws one object of a scene with its material, in the normal or the glow pass.
#pragma once

#include "draw/Textures.h"
#include "World.h"

namespace zyl {

struct DrawContext {
    const World& world;
    const Textures& textures;
    const Scene& scene;
    Pass pass;
    Vec3 right, up;        // the camera's axes in world space, for sprites
};

// True for objects drawn after the opaque ones (blended, no depth writes).
bool isBlended(const Object& o);
void drawObject(const Object& o, const DrawContext& dc);
// Blending and depth writes for a material's blend mode (shared with the model draw).
void setBlend(Blend blend);

}  // namespace zyl
