/*
 * Builds a whole glTF document in one pass over a SceneData. Each array section is collected in
 * its own string stream, while Packer appends every vertex, index and key array to one byte buffer
 * and hands back the accessor index to cite. Only after all meshes and tracks are packed are the
 * accessor, view and buffer sections written, with the buffer as base64 inside the JSON. The file
 * is written under a .part name and renamed only when the stream reports no error.
 */
#include "GltfWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace modelgen {

namespace {

// Every 3 input bytes become 4 output characters, and a short final group is padded with '=': 5
// bytes give 8 characters ending in one '='.
std::string base64(const std::vector<unsigned char>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned n = unsigned(bytes[i]) << 16 | (i + 1 < bytes.size() ? unsigned(bytes[i + 1]) << 8 : 0u) |
                           (i + 2 < bytes.size() ? unsigned(bytes[i + 2]) : 0u);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// Packs arrays into one buffer and writes their views and accessors.
class Packer {
public:
    // `count` is the number of floats, not elements: 24 positions pass 72 with components 3 and
    // yield an accessor of count 24. Any components value other than 1, 2 or 3 is typed VEC4.
    int floats(const float* data, size_t count, int components, bool bounds) {
        const char* type = components == 1 ? "SCALAR" : components == 2 ? "VEC2" : components == 3 ? "VEC3" : "VEC4";
        std::string extra;
        // min and max are written only when asked; the writer asks for them on positions, morph
        // targets and key times.
        if (bounds) {
            std::ostringstream mm;
            mm << ",\"min\":[";
            for (int c = 0; c < components; ++c) mm << (c ? "," : "") << lowest(data, count, components, c, true);
            mm << "],\"max\":[";
            for (int c = 0; c < components; ++c) mm << (c ? "," : "") << lowest(data, count, components, c, false);
            mm << "]";
            extra = mm.str();
        }
        return add(data, count * sizeof(float), count / size_t(components), 5126, type, extra, 34962);
    }
    int shorts(const unsigned short* data, size_t count) { return add(data, count * 2, count, 5123, "SCALAR", "", 34963); }

    std::string views() const { return views_.str(); }
    std::string accessors() const { return accessors_.str(); }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    // Returns the minimum, or with min false the maximum, of component c, stepping by comps: data
    // 1,5,2,-3,0,4 with comps 3 give -3 and 1 for component 0.
    static float lowest(const float* d, size_t count, int comps, int c, bool min) {
        float v = d[c];
        for (size_t i = size_t(c); i < count; i += size_t(comps)) v = min ? std::min(v, d[i]) : std::max(v, d[i]);
        return v;
    }
    // Pads the buffer with zero bytes to a multiple of 4 before each array, so every view starts
    // aligned: after 6 bytes of shorts the next array starts at 8. One view is made per accessor,
    // so one counter indexes both.
    int add(const void* data, size_t size, size_t elements, int component, const char* type, const std::string& extra, int target) {
        while (bytes_.size() % 4) bytes_.push_back(0);
        const size_t at = bytes_.size();
        bytes_.resize(at + size);
        std::memcpy(bytes_.data() + at, data, size);
        const int index = count_++;
        views_ << (index ? "," : "") << "{\"buffer\":0,\"byteOffset\":" << at << ",\"byteLength\":" << size;
        if (target == 34963) views_ << ",\"target\":" << target;   // vertex views stay untargeted: they also hold keys
        views_ << "}";
        accessors_ << (index ? "," : "") << "{\"bufferView\":" << index << ",\"componentType\":" << component
                   << ",\"count\":" << elements << ",\"type\":\"" << type << "\"" << extra << "}";
        return index;
    }
    std::vector<unsigned char> bytes_;
    std::ostringstream views_, accessors_;
    int count_ = 0;
};

template <typename T>
std::string list(const std::vector<T>& items) {
    std::ostringstream o;
    for (size_t i = 0; i < items.size(); ++i) o << (i ? "," : "") << items[i];
    return o.str();
}

}  // namespace

bool writeGltf(const std::string& path, const SceneData& s) {
    Packer pack;
    std::ostringstream meshes, materials, nodes, cameras, lights, textures, images, channels, samplers;
    for (size_t i = 0; i < s.meshes.size(); ++i) {
        const MeshData& m = s.meshes[i];
        // Accessors are created in the order positions, normals, uvs, indices, then targets;
        // meshMaterial[i] must exist for every mesh.
        const int pos = pack.floats(&m.positions[0].x, m.positions.size() * 3, 3, true);
        const int nor = pack.floats(&m.normals[0].x, m.normals.size() * 3, 3, false);
        const int uv = pack.floats(m.uvs.data(), m.uvs.size(), 2, false);
        const int idx = pack.shorts(m.indices.data(), m.indices.size());
        std::ostringstream targets;
        // The first target opens the "targets" array with its leading comma and the last one
        // closes it; with no targets nothing is written.
        for (size_t t = 0; t < m.targets.size(); ++t)
            targets << (t ? "," : ",\"targets\":[") << "{\"POSITION\":" << pack.floats(&m.targets[t][0].x, m.targets[t].size() * 3, 3, true)
                    << "}" << (t + 1 == m.targets.size() ? "]" : "");
        meshes << (i ? "," : "") << "{\"primitives\":[{\"attributes\":{\"POSITION\":" << pos << ",\"NORMAL\":" << nor
               << ",\"TEXCOORD_0\":" << uv << "},\"indices\":" << idx << ",\"material\":" << s.meshMaterial[i] << targets.str()
               << "}]}";
    }
    for (size_t i = 0; i < s.materials.size(); ++i) {
        const MaterialData& m = s.materials[i];
        materials << (i ? "," : "") << "{\"name\":\"" << m.name << "\",\"pbrMetallicRoughness\":{\"baseColorFactor\":["
                  << m.base[0] << "," << m.base[1] << "," << m.base[2] << "," << m.base[3] << "]";
        // A negative texture leaves the material untextured; otherwise the index must name a
        // picture, since texture i uses image i and sampler 0.
        if (m.texture >= 0) materials << ",\"baseColorTexture\":{\"index\":" << m.texture << "}";
        materials << ",\"metallicFactor\":" << m.metallic << ",\"roughnessFactor\":" << m.roughness << "},\"emissiveFactor\":["
                  << m.emissive[0] << "," << m.emissive[1] << "," << m.emissive[2] << "]}";
    }
    for (size_t i = 0; i < s.pictures.size(); ++i) {
        images << (i ? "," : "") << "{\"uri\":\"" << s.pictures[i] << "\"}";
        textures << (i ? "," : "") << "{\"source\":" << i << ",\"sampler\":0}";
    }
    for (size_t i = 0; i < s.nodes.size(); ++i) {
        const NodeData& n = s.nodes[i];
        nodes << (i ? "," : "") << "{\"name\":\"" << n.name << "\",\"translation\":[" << n.translation.x << "," << n.translation.y
              << "," << n.translation.z << "],\"rotation\":[" << n.rotation.x << "," << n.rotation.y << "," << n.rotation.z << ","
              << n.rotation.w << "],\"scale\":[" << n.scale.x << "," << n.scale.y << "," << n.scale.z << "]";
        if (n.mesh >= 0) nodes << ",\"mesh\":" << n.mesh;
        if (n.camera >= 0) nodes << ",\"camera\":" << n.camera;
        // Lights go through the KHR_lights_punctual extension, which is declared at top level only
        // when lights exist.
        if (n.light >= 0) nodes << ",\"extensions\":{\"KHR_lights_punctual\":{\"light\":" << n.light << "}}";
        if (!n.children.empty()) nodes << ",\"children\":[" << list(n.children) << "]";
        nodes << "}";
    }
    for (size_t i = 0; i < s.cameras.size(); ++i)
        cameras << (i ? "," : "") << "{\"type\":\"perspective\",\"perspective\":{\"yfov\":" << s.cameras[i].yfov
                << ",\"znear\":" << s.cameras[i].znear << ",\"zfar\":" << s.cameras[i].zfar << "}}";
    for (size_t i = 0; i < s.lights.size(); ++i) {
        const LightData& l = s.lights[i];
        lights << (i ? "," : "") << "{\"type\":\"" << l.type << "\",\"color\":[" << l.colour[0] << "," << l.colour[1] << ","
               << l.colour[2] << "],\"intensity\":" << l.intensity << "}";
    }
    // Counts samplers across all tracks, so sampler and channel numbers stay equal and unique
    // within the single animation.
    int sampler = 0;
    for (const TrackData& t : s.tracks) {
        // One times accessor per track, shared as input by each of its channels.
        const int input = pack.floats(t.times.data(), t.times.size(), 1, true);
        auto channel = [&](const float* values, size_t count, int comps, const char* property) {
            const int output = pack.floats(values, count, comps, false);
            samplers << (sampler ? "," : "") << "{\"input\":" << input << ",\"output\":" << output << ",\"interpolation\":\"LINEAR\"}";
            channels << (sampler ? "," : "") << "{\"sampler\":" << sampler << ",\"target\":{\"node\":" << t.node << ",\"path\":\"" << property << "\"}}";
            ++sampler;
        };
        if (!t.translations.empty()) channel(&t.translations[0].x, t.translations.size() * 3, 3, "translation");
        if (!t.rotations.empty()) channel(&t.rotations[0].x, t.rotations.size() * 4, 4, "rotation");
        // Weights are flat: one value per morph target per key, so the output count is keys times
        // targets.
        if (!t.weights.empty()) channel(t.weights.data(), t.weights.size(), 1, "weights");
    }
    // The .part file is written first, so path itself is only replaced by a completely written
    // file.
    std::ofstream out(path + ".part");
    out << "{\"asset\":{\"version\":\"2.0\",\"generator\":\"Lumo modelgen\"},\"scene\":0,\"scenes\":[{\"nodes\":[" << list(s.roots)
        << "]}],\n\"nodes\":[" << nodes.str() << "],\n\"meshes\":[" << meshes.str() << "],\n\"materials\":[" << materials.str() << "]";
    if (!s.pictures.empty())
        out << ",\n\"images\":[" << images.str() << "],\"textures\":[" << textures.str() << "],\"samplers\":[{\"magFilter\":9729,\"minFilter\":9987}]";
    if (!s.cameras.empty()) out << ",\n\"cameras\":[" << cameras.str() << "]";
    if (!s.lights.empty())
        out << ",\n\"extensionsUsed\":[\"KHR_lights_punctual\"],\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[" << lights.str() << "]}}";
    if (!s.tracks.empty())
        out << ",\n\"animations\":[{\"name\":\"" << s.animationName << "\",\"channels\":[" << channels.str() << "],\"samplers\":[" << samplers.str() << "]}]";
    // The packer is read only here, after every mesh and track has added its arrays; the buffer's
    // byteLength is the padded total.
    out << ",\n\"accessors\":[" << pack.accessors() << "],\n\"bufferViews\":[" << pack.views() << "],\n\"buffers\":[{\"byteLength\":"
        << pack.bytes().size() << ",\"uri\":\"data:application/octet-stream;base64," << base64(pack.bytes()) << "\"}]}\n";
    out.close();
    // Checked after close, so an error while flushing also stops the rename.
    if (!out) return false;
    return std::rename((path + ".part").c_str(), path.c_str()) == 0;
}

}  // namespace modelgen
