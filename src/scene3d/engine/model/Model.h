// One 3D file as the engine keeps it: meshes in vertex buffers, materials, the node tree with its
// keyframes, cameras and lights. Read once (ModelCache), shared by every <model> that names the
// file; what a placed copy owns of its own is in ModelUse.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/Mat4.h"
#include "World.h"

namespace zyl {

// A decoded picture, uploaded (mipmapped) on first use and shared by every material naming it.
struct ModelTexture {
    std::string key;                 // the file it came from, or "<model>*<n>" when embedded
    int width = 0, height = 0;
    std::vector<unsigned char> rgba; // freed once uploaded
    GLuint name = 0;

    ~ModelTexture() { release(); }
    void upload();
    void release();
};

enum class AlphaMode { Opaque, Mask, Blend };

struct ModelMaterial {
    Color base = {1, 1, 1, 1};
    Color emissive = {0, 0, 0, 1};
    float specular = 0.2f, shininess = 20;
    AlphaMode alpha = AlphaMode::Opaque;
    float cutoff = 0.5f;
    bool doubleSided = false;
    bool lit = true;
    std::shared_ptr<ModelTexture> texture;
};

// How one bone moves a skinned mesh: the vertices it pulls and by how much.
struct Bone {
    int node = -1;
    Mat4 offset;                     // mesh space to the bone's space in the rest pose
    std::vector<uint32_t> vertices;
    std::vector<float> weights;
};

// Triangles with interleaved position, normal and texture coordinate (8 floats a vertex).
// A skinned mesh keeps its rest pose and is skinned on the processor before each draw, into
// arrays sized when read. A morphed one keeps it too, with how far each target moves every
// vertex; it is blended into `morphed` (and the vertex buffer) only when its weights change.
struct ModelMesh {
    int material = 0;
    int node = -1;                   // the node drawing it (skinned meshes: the first)
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    uint32_t indexCount = 0, vertexCount = 0;
    GLuint vertexBuffer = 0, indexBuffer = 0;
    std::vector<Bone> bones;
    std::vector<float> skinned;      // the posed vertices, same layout
    std::vector<uint8_t> weighted;   // vertices some bone pulls
    uint32_t targetCount = 0;
    std::vector<float> targetDeltas; // per target and vertex: position and normal moves (6 floats)
    std::vector<float> defaultWeights;   // the file's still weights, one a target
    std::vector<float> morphed;      // the rest pose blended with the weights in `blendedWeights`
    std::vector<float> blendedWeights;   // NaN until first blended
    bool bufferStale = false;        // `morphed` changed since the vertex buffer was filled

    bool isSkinned() const { return !bones.empty(); }
    bool isMorphed() const { return targetCount > 0; }
    // The vertices skinning starts from: the morphed shape, or the rest pose.
    const std::vector<float>& shape() const { return isMorphed() ? morphed : vertices; }
};

// Keyframes of one node, times in seconds; a stepped channel holds each key until the next.
struct NodeTrack {
    std::vector<float> positionTimes, rotationTimes, scaleTimes;
    std::vector<Vec3> positions, scales;
    std::vector<Quat> rotations;
    bool positionStep = false, rotationStep = false, scaleStep = false;
};

// Keyframes of the morph weights of one node's meshes: `targetCount` weights a key.
struct MorphTrack {
    int node = -1;
    uint32_t targetCount = 0;
    size_t offset = 0;               // where its weights sit in ModelUse::morphWeights
    bool step = false;
    std::vector<float> times, weights;
};

struct ModelNode {
    Name name;
    int parent = -1;                 // always before the node itself
    Vec3 translation, scale = {1, 1, 1};
    Quat rotation;
    std::vector<int> meshes;
    int track = -1;
    int morphTrack = -1;
    std::vector<float> stillWeights; // morph weights for its meshes when not keyed (else theirs)
};

// A camera looks along `look` from its node, or, with a target node (3DS cameras), at that
// node's origin, with `up` given in its parent's space and turned by the roll keys.
struct ModelCamera {
    Name name;
    int node = -1;
    int target = -1;
    float fovY = 45, nearPlane = 0.1f, farPlane = 400;
    Vec3 position, look = {0, 0, -1}, up = {0, 1, 0};   // in the node's space
    std::vector<float> rollTimes, rolls;   // seconds, degrees about the line of sight
};

enum class LightType { Directional, Point, Spot };

struct ModelLight {
    Name name;
    int node = -1;
    LightType type = LightType::Point;
    Color colour = {1, 1, 1, 1};
    Vec3 position, direction = {0, 0, -1};
    float constant = 1, linear = 0, quadratic = 0;
    float cutoffDeg = 45;            // spot cone half angle
};

struct Model {
    std::string path;
    std::vector<ModelNode> nodes;
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelCamera> cameras;
    std::vector<ModelLight> lights;
    std::vector<NodeTrack> tracks;
    std::vector<MorphTrack> morphTracks;
    size_t morphWeightCount = 0;     // the weights of every morph track together
    float duration = 0;              // seconds of the animation; 0: still
    size_t triangles = 0;
    // The box around its meshes as the file places them (nodes at animation time 0), in the
    // file's units: what fit="SIZE" scales and `lumo --check` reports. empty: no vertex.
    Vec3 low, high;
    bool empty = true;
    bool uploaded = false;

    ~Model() { release(); }
    int findNode(const char* name) const;
    void upload();    // vertex buffers and textures; needs a current context, a no-op once done
    void release();
};

// What one <model> element owns: the file, which nodes show, and the pose of its nodes at the
// time being drawn (sized once, so a frame allocates nothing).
struct ModelUse {
    std::shared_ptr<Model> file;
    std::vector<uint8_t> nodeShown;   // as set by regions
    std::vector<uint8_t> visible;     // the node and all its parents shown
    std::vector<Mat4> pose;           // node to model space
    std::vector<float> morphWeights;  // every morph track's weights at that time
    Vec3 centre;                      // model space moved to the origin first (fit="…"), else 0
    int line = 0;                     // the <model> element's line and file, for the checker
    std::string fileName;
    std::vector<Tweak> nodeTweaks;    // the tracks' offsets to each node (zylSetParam "obj:NODE.x" ...)
    bool blendSet = false, litSet = false, specularSet = false, shininessSet = false;
};

// Measures model.low, model.high and model.empty from its meshes (ModelBounds.cpp).
void measureBounds(Model& model);

// Looping animation time of a model for a clock time.
float animationTime(const Model& model, float seconds);
// Local transform of node `i` at animation time `t`.
Mat4 nodeTransform(const Model& model, int i, float t);
// Node to model space at animation time `t`, walking up the parents.
Mat4 nodeToModel(const Model& model, int i, float t);
// A camera's roll at animation time `t`, degrees.
float cameraRoll(const ModelCamera& camera, float t);
// Fills use.pose, use.visible and use.morphWeights for animation time `t`.
void poseModel(ModelUse& use, float t);
// True when the object is a model with a node of that name.
bool hasNode(const Object& o, const char* name);
// Shows or hides the nodes of that name of a model object (regions); false when it has none.
bool showNode(const Object& o, const char* name, bool shown);
// Every node of a model object shown again, as read.
void showAllNodes(const Object& o);
// Blends a morphed mesh for `count` weights (missing ones are 0) into mesh.morphed, unless it
// holds these weights already; then marks the vertex buffer stale.
void morphMesh(ModelMesh& mesh, const float* weights, size_t count);
// Poses a skinned mesh (from its morphed shape, if any) for the node pose `pose` into
// mesh.skinned, in the space of `node`.
void skinMesh(ModelMesh& mesh, const std::vector<Mat4>& pose, int node);
// Where an object's model space sits in the scene at its clock time (pos, rot + spin, scale).
Mat4 placement(const Object& o);

}  // namespace zyl
