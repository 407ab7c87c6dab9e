// What a 3DS file says of its cameras that the importer does not pass on: every 3DS camera
// looks at a target, a point of its own with its own keys, which the importer drops (it hands
// over a look straight along the file's up axis); the keyframer's field of view and roll; and
// whether the keyframer places the camera (the importer then copies that place into its node as
// well as into the camera, which would count it twice).
#pragma once

#include <string>
#include <vector>

#include "World.h"

namespace zyl {

struct ThreeDsCamera {
    std::string name;
    bool keyframed = false;              // the keyframer has a node for it: its node places it
    float fovDeg = 0;                    // horizontal; 0 when the file states none
    std::vector<float> rollFrames, rolls;   // degrees about the line of sight
    Vec3 target;                         // the editor's target, in the file's space
    std::vector<float> targetFrames;     // the target's keys, when the keyframer has them
    std::vector<Vec3> targets;
    std::string targetParent;            // the keyframer node the target hangs from; "" none
};

// The cameras of a 3DS file (`bytes`), in the order of its editor chunks. Empty when it is no
// 3DS file or names none; chunks that do not fit their parent end the reading there.
std::vector<ThreeDsCamera> threeDsCameras(const std::string& bytes);

}  // namespace zyl
