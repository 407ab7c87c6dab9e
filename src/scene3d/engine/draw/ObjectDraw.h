// Draws one object of a scene with its material, in the normal or the glow pass, by its kind's row.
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
// The kinds' draws (their rows in kinds/KindTable.cpp): each draws one object where it stands,
// its material set, at `t` seconds of its clock.
void drawSurface(const Object& o, const DrawContext& dc, float t);   // its own mesh and edges
void drawBox(const Object& o, const DrawContext& dc, float t);
void drawCubes(const Object& o, const DrawContext& dc, float t);
void drawField(const Object& o, const DrawContext& dc, float t);
void drawShards(const Object& o, const DrawContext& dc, float t);
void drawHelix(const Object& o, const DrawContext& dc, float t);
void drawFigure(const Object& o, const DrawContext& dc, float t);
void drawTiles(const Object& o, const DrawContext& dc, float t);
void drawStars(const Object& o, const DrawContext& dc, float t);
// Blending and depth writes for a material's blend mode (shared with the model draw).
void setBlend(Blend blend);

}  // namespace zyl
