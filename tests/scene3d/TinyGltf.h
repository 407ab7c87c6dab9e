// Tiny glTF files written by the tests themselves: flat quads, each its own mesh, node and
// material, with their data in a .bin beside the .gltf. What a test checks stays in sight in the
// test (materials, morph targets, weight keys are JSON written there).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace scenetest {

// Pixels a unit apart at z 0 seen by the camera of quadScene (60 degrees over 600 pixels, 3 away).
constexpr float PIXELS_A_UNIT = 173.2f;

// A red scene with the model of `file` (unlit) and `more`, seen from (0, 0, 3).
inline std::string quadScene(const std::string& file, const std::string& more = "") {
    return "<scene name=\"s\" background=\"1 0 0\"><model name=\"m\" file=\"" + file + "\" lit=\"0\" />" + more +
           "<camera name=\"front\" path=\"fixed\" pos=\"0 0 3\" target=\"0 0 0\" /></scene>";
}

class TinyGltf {
public:
    // A quad of half size `half` centred on (x, y, z), facing the camera at +z, or away from it.
    // Returns its mesh index; `extra` goes into the primitive (targets) and `meshExtra` into the
    // mesh (weights).
    int quad(float x, float y, float z, float half, int material, bool away = false, const std::string& extra = "",
             const std::string& meshExtra = "") {
        const std::vector<float> positions = {x - half, y - half, z, x + half, y - half, z,
                                              x + half, y + half, z, x - half, y + half, z};
        const float nz = away ? -1.0f : 1.0f;
        const std::vector<float> normals = {0, 0, nz, 0, 0, nz, 0, 0, nz, 0, 0, nz};
        const std::vector<float> uvs = {0, 1, 1, 1, 1, 0, 0, 0};
        const std::vector<uint16_t> order = away ? std::vector<uint16_t>{0, 2, 1, 0, 3, 2} : std::vector<uint16_t>{0, 1, 2, 0, 2, 3};
        const int p = vec3s(positions), n = vec3s(normals), t = floats(uvs, "VEC2"), i = indices(order);
        meshes_.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(p) + ",\"NORMAL\":" +
                          std::to_string(n) + ",\"TEXCOORD_0\":" + std::to_string(t) + "},\"indices\":" + std::to_string(i) +
                          ",\"material\":" + std::to_string(material) + extra + "}]" + meshExtra + "}");
        nodeExtras_.emplace_back();
        return int(meshes_.size()) - 1;
    }

    // More members for the node of mesh `mesh` (translation, weights).
    void nodeJson(int mesh, const std::string& members) { nodeExtras_[size_t(mesh)] = members; }

    // Accessors of the data, for targets and animations.
    int vec3s(const std::vector<float>& v) { return floats(v, "VEC3"); }
    int floats(const std::vector<float>& v, const char* type) {
        const int components = std::strcmp(type, "VEC3") == 0 ? 3 : std::strcmp(type, "VEC2") == 0 ? 2 : 1;
        std::vector<float> low(size_t(components), 1e30f), high(size_t(components), -1e30f);
        for (size_t k = 0; k < v.size(); ++k) {
            low[k % size_t(components)] = std::min(low[k % size_t(components)], v[k]);
            high[k % size_t(components)] = std::max(high[k % size_t(components)], v[k]);
        }
        return accessor(v.data(), v.size() * sizeof(float), 5126, v.size() / size_t(components), type,
                        ",\"min\":" + list(low) + ",\"max\":" + list(high));
    }
    int indices(const std::vector<uint16_t>& v) { return accessor(v.data(), v.size() * 2, 5123, v.size(), "SCALAR", ""); }

    // Writes `<dir>/<name>.gltf` and its .bin: one node a mesh; `rest` adds members (materials,
    // animations, images, ...). Returns the .gltf's name, as a script beside it names it.
    std::string write(const std::string& dir, const std::string& name, const std::string& rest) const {
        std::string nodes, meshList, roots;
        for (size_t k = 0; k < meshes_.size(); ++k) {
            const std::string sep = k ? "," : "";
            nodes += sep + "{\"name\":\"quad" + std::to_string(k) + "\",\"mesh\":" + std::to_string(k) + nodeExtras_[k] + "}";
            meshList += sep + meshes_[k];
            roots += sep + std::to_string(k);
        }
        testing_support::writeFile(dir + "/" + name + ".bin", bin_);
        const std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + roots +
                                 "]}],\"nodes\":[" + nodes + "],\"meshes\":[" + meshList + "],\"accessors\":[" + join(accessors_) +
                                 "],\"bufferViews\":[" + join(views_) + "],\"buffers\":[{\"uri\":\"" + name +
                                 ".bin\",\"byteLength\":" + std::to_string(bin_.size()) + "}]," + rest + "}";
        testing_support::writeFile(dir + "/" + name + ".gltf", json);
        return name + ".gltf";
    }

private:
    int accessor(const void* data, size_t bytes, int componentType, size_t count, const char* type, const std::string& bounds) {
        while (bin_.size() % 4) bin_.push_back('\0');
        views_.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(bin_.size()) + ",\"byteLength\":" + std::to_string(bytes) + "}");
        bin_.append(static_cast<const char*>(data), bytes);
        accessors_.push_back("{\"bufferView\":" + std::to_string(views_.size() - 1) + ",\"componentType\":" +
                             std::to_string(componentType) + ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" +
                             bounds + "}");
        return int(accessors_.size()) - 1;
    }
    static std::string list(const std::vector<float>& v) {
        std::string s = "[";
        for (size_t k = 0; k < v.size(); ++k) s += (k ? "," : "") + std::to_string(v[k]);
        return s + "]";
    }
    static std::string join(const std::vector<std::string>& parts) {
        std::string s;
        for (size_t k = 0; k < parts.size(); ++k) s += (k ? "," : "") + parts[k];
        return s;
    }

    std::string bin_;
    std::vector<std::string> meshes_, nodeExtras_, accessors_, views_;
};

}  // namespace scenetest
