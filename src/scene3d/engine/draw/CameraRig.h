// Where a camera is at its clock's time, in the space of the scene it looks at.
#pragma once

#include "World.h"

namespace zyl {

struct View {
    Vec3 eye = {0, 0, 5}, target;
    float fov = 60;    // vertical, degrees
    float roll = 0;    // degrees about the line of sight
    Vec3 up = {0, 1, 0};
    float nearPlane = 0, farPlane = 0;   // 0: the scene's
};

// Evaluates the camera's path. A camera made for every scene reads its numbers in that scene's
// units (1 = the scene's radius, origin at its centre).
View evaluateCamera(const Camera& cam, const Scene& scene);
// The look of a scene with no camera of its own: a slow orbit around its centre.
View defaultView(const Scene& scene, float seconds);
// The camera hit: a short zoom punch and shake, `strength` 1 at the hit falling to 0.
void applyHit(View& view, float strength, float seconds, float sceneRadius);

// Column-major matrices for glLoadMatrixf / glMultMatrixf.
void perspectiveMatrix(float fovDeg, float aspect, float nearPlane, float farPlane, float out[16]);
void lookAtMatrix(const View& view, float out[16]);

}  // namespace zyl
