// What a glTF file says that the importer does not pass on: which channels of its first
// animation step from key to key instead of blending, and the morph weights nodes give their mesh.
#pragma once

#include <string>
#include <vector>

namespace zyl {

struct SteppedChannel {
    std::string node;   // as the importer names it: the node's name, else "nodes[<index>]"
    std::string path;   // translation, rotation, scale or weights
};

struct NodeWeights {
    std::string node;
    std::vector<float> weights;
};

struct GltfExtras {
    std::vector<SteppedChannel> stepped;
    std::vector<NodeWeights> nodeWeights;
};

// Empty when the file (`bytes`, named `path`) is not glTF (.gltf, .glb), has none, or its JSON
// cannot be read (the importer then says what is wrong with it).
GltfExtras gltfExtras(const std::string& path, const std::string& bytes);

}  // namespace zyl
