// Draws the <model> objects of a scene: their lights, their meshes in the normal and the glow
// pass, and the views of the cameras they bring.
#pragma once

#include "draw/CameraRig.h"
#include "draw/ObjectDraw.h"

namespace zyl {

// Poses every model of the scene at its clock (once a frame, before anything is drawn).
void poseModels(const Scene& scene);
// Lights of the scene's visible models on GL_LIGHT0 + `first` onwards (the modelview matrix
// must hold the view); the lights beyond GL_LIGHT7 are left out.
void setModelLights(const Scene& scene, int first);
// The model's meshes whose material is blended (`blended`) or not.
void drawModel(const Object& o, const DrawContext& dc, bool blended);
// The view through a camera of a model file, at the camera's clock.
View fileCameraView(const Camera& cam, const Scene& scene);

}  // namespace zyl
