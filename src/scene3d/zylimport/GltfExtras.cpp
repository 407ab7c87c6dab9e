/*
 * Pulls two things out of a glTF file's JSON: which animation channels use stepped interpolation,
 * and the morph weights stored on nodes. gltfExtras parses the JSON once and passes the tree to
 * steppedChannels and nodeWeights. Both name nodes through nodeName and read members through
 * member, so a wrong type or a missing key gives a shorter or empty answer rather than an
 * exception.
 */
#include "GltfExtras.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "PreChecks.h"

namespace zyl {

namespace {

using nlohmann::json;

// Returns null unless object is a JSON object holding key. The returned pointer refers into object
// and stays valid only as long as object does.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Falls back to a label such as "nodes[3]" for node 3 when the index is out of range, or the node
// is unnamed or named with an empty string.
std::string nodeName(const json& nodes, size_t index) {
    if (nodes.is_array() && index < nodes.size())
        if (const json* name = member(nodes[index], "name"); name && name->is_string() && !name->get<std::string>().empty())
            return name->get<std::string>();
    return "nodes[" + std::to_string(index) + "]";
}

// Only the first animation is looked at. A channel is kept when its sampler index is in range, its
// target has an unsigned node and a string path, and the sampler's interpolation is exactly
// "STEP".
std::vector<SteppedChannel> steppedChannels(const json& file) {
    std::vector<SteppedChannel> stepped;
    const json* animations = member(file, "animations");
    if (!animations || !animations->is_array() || animations->empty()) return stepped;
    const json* channels = member((*animations)[0], "channels");
    const json* samplers = member((*animations)[0], "samplers");
    const json* nodes = member(file, "nodes");
    if (!channels || !channels->is_array() || !samplers || !samplers->is_array() || !nodes) return stepped;
    for (const json& channel : *channels) {
        const json* sampler = member(channel, "sampler");
        const json* target = member(channel, "target");
        const json* node = target ? member(*target, "node") : nullptr;
        const json* what = target ? member(*target, "path") : nullptr;
        if (!sampler || !sampler->is_number_unsigned() || sampler->get<size_t>() >= samplers->size() || !node ||
            !node->is_number_unsigned() || !what || !what->is_string())
            continue;
        const json* interpolation = member((*samplers)[sampler->get<size_t>()], "interpolation");
        if (interpolation && interpolation->is_string() && interpolation->get<std::string>() == "STEP")
            stepped.push_back({nodeName(*nodes, node->get<size_t>()), what->get<std::string>()});
    }
    return stepped;
}

std::vector<NodeWeights> nodeWeights(const json& file) {
    std::vector<NodeWeights> out;
    const json* nodes = member(file, "nodes");
    if (!nodes || !nodes->is_array()) return out;
    for (size_t i = 0; i < nodes->size(); ++i) {
        const json* weights = member((*nodes)[i], "weights");
        if (!weights || !weights->is_array()) continue;
        NodeWeights w{nodeName(*nodes, i), {}};
        // Non-numeric entries become 0, so each weight keeps its position in the list.
        for (const json& v : *weights) w.weights.push_back(v.is_number() ? v.get<float>() : 0.0f);
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace

// A file whose extension is neither gltf nor glb, or whose JSON does not parse, gives empty
// extras.
GltfExtras gltfExtras(const std::string& path, const std::string& bytes) {
    GltfExtras extras;
    const std::string ext = extensionOf(path);
    if (ext != "gltf" && ext != "glb") return extras;
    // With exceptions turned off, bad JSON is marked as discarded instead of throwing.
    const json file = json::parse(gltfJson(path, bytes), nullptr, false);
    if (file.is_discarded()) return extras;
    extras.stepped = steppedChannels(file);
    extras.nodeWeights = nodeWeights(file);
    return extras;
}

}  // namespace zyl
