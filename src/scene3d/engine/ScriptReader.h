// Reads the engine3D section of the project script into a World. Problems are reported on
// standard error, one line each, prefixed "zylEngineFW:"; what can be read is kept.
#pragma once

#include "World.h"

namespace zyl {

struct ReadResult {
    bool ok = false;        // false: no usable section, the world is empty
    int warnings = 0;       // lines written about parts that were skipped or corrected
};

ReadResult readScript(const char* fileName, World& world);

// Builds the meshes and part lists of one object into the world (also used by the tests' fixtures
// through readScript).
void buildObject(Object& object, World& world);
void buildUnitMeshes(World& world);

}  // namespace zyl
