// A 3D file through the model import (assimp), with the refusals it makes before assimp sees the
// file. The first byte chooses the kind of file the rest is named as.
#include "FuzzSupport.h"
#include "model/ModelCache.h"
#include "model/ModelImport.h"

namespace {

// The formats a show is likely to carry; assimp picks its reader by the name and the content.
const char* const kNames[] = {"model.gltf", "model.glb", "model.obj", "model.ply", "model.off", "model.stl"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    const std::string path = fuzz::writeInput(data + 1, size - 1, name);
    zyl::ModelCache cache;
    std::string error;
    std::vector<std::string> notes;
    zyl::importModel(path, cache, error, notes);
    return 0;
}
