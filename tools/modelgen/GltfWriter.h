// A small glTF 2.0 writer: meshes, materials, nodes, cameras, lights and one animation, with
// every buffer packed into one base64 data URI so the scene is a single .gltf file (pictures
// stay beside it as files).
#pragma once

#include <string>
#include <vector>

namespace modelgen {

struct V3 {
    float x = 0, y = 0, z = 0;
};
struct Q4 {
    float x = 0, y = 0, z = 0, w = 1;
};

struct MeshData {
    std::vector<V3> positions, normals;
    std::vector<float> uvs;                 // two a vertex
    std::vector<unsigned short> indices;
    std::vector<std::vector<V3>> targets;   // morph targets: how far each moves every vertex
};

struct MaterialData {
    std::string name;
    float base[4] = {1, 1, 1, 1};
    float emissive[3] = {0, 0, 0};
    float metallic = 0, roughness = 0.8f;
    int texture = -1;                       // index into the pictures
};

struct NodeData {
    std::string name;
    int mesh = -1, camera = -1, light = -1;
    V3 translation, scale = {1, 1, 1};
    Q4 rotation;
    std::vector<int> children;
};

struct CameraData {
    float yfov = 0.8f, znear = 0.1f, zfar = 200;
};

struct LightData {
    std::string type = "point";            // point, directional or spot
    float colour[3] = {1, 1, 1};
    float intensity = 1;
};

// Keys of one node: translations, rotations and/or morph weights (as many a key as its mesh has
// targets) at times in seconds.
struct TrackData {
    int node = 0;
    std::vector<float> times;
    std::vector<V3> translations;
    std::vector<Q4> rotations;
    std::vector<float> weights;
};

struct SceneData {
    std::vector<MeshData> meshes;
    std::vector<int> meshMaterial;
    std::vector<MaterialData> materials;
    std::vector<std::string> pictures;      // file names beside the .gltf
    std::vector<NodeData> nodes;
    std::vector<int> roots;
    std::vector<CameraData> cameras;
    std::vector<LightData> lights;
    std::string animationName;
    std::vector<TrackData> tracks;
};

// Writes the scene as glTF 2.0 JSON; false when the file cannot be written.
bool writeGltf(const std::string& path, const SceneData& scene);

}  // namespace modelgen
