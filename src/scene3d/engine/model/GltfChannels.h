// What a glTF file says of its animation that the importer does not pass on: which channels of
// its first animation step from key to key instead of blending.
#pragma once

#include <string>
#include <vector>

namespace zyl {

struct SteppedChannel {
    std::string node;   // as the importer names it: the node's name, else "nodes[<index>]"
    std::string path;   // translation, rotation, scale or weights
};

// Empty when the file is not glTF (.gltf, .glb), steps nothing, or its JSON cannot be read
// (the importer then says what is wrong with it).
std::vector<SteppedChannel> gltfSteppedChannels(const std::string& path);

}  // namespace zyl
