// Draws a whole scene through a view into the current framebuffer, inside a rectangle, and puts
// back the GL state the show's own drawers share with it.
#pragma once

#include "draw/CameraRig.h"
#include "draw/Textures.h"
#include "World.h"

namespace zyl {

struct ViewRect {
    float x = 0, y = 0, width = 0, height = 0;
    float ratio = 0;   // the shown picture's width / height; 0 or less: the rectangle's own
};

void renderScene(const World& world, const Scene& scene, const Textures& textures, const View& view,
                 Pass pass, const ViewRect& rect);
// The viewport a render leaves behind, set without drawing (for an engine with no scene).
void setViewport(const ViewRect& rect);

}  // namespace zyl
