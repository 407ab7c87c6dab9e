// Turns a parsed object into geometry, as its kind's row says (kinds/KindTable.cpp): one mesh of
// its own (shared with every object of the same shape), and the parts drawn with the shared unit
// meshes. A read makes at most GEOMETRY_BUDGET vertices and parts, so any script reads in bounded
// time and memory.
#include "script/ScriptReader.h"
#include "kinds/KindTable.h"
#include "kinds/Shapes.h"

#include <string>

namespace zyl {

namespace {

constexpr float GLOW_THRESHOLD = 0.3f;   // darker vertex colours never shine in the glow pass

}  // namespace

int addMesh(World& world, Mesh&& mesh, float glow) {
    mesh.bakeGlow(glow, GLOW_THRESHOLD);
    world.meshes.push_back(std::move(mesh));
    return int(world.meshes.size()) - 1;
}

void scatterField(Object& o) {
    Random rng(uint32_t(o.shape.seed) + 101u);
    const float half = o.shape.size * 0.5f;
    for (int i = 0; i < o.shape.count; ++i) {
        Instance in;
        in.pos = {rng.range(-half, half), rng.range(-half, half) * 0.5f, rng.range(-half, half)};
        in.a = rng.range(0, 2 * PI);
        in.b = o.shape.radius * rng.range(0.5f, 1.5f);
        in.colour = mix(o.mat.color, o.mat.color2, rng.unit());
        o.instances.push_back(in);
    }
}

void scatterStars(Object& o) {
    Random rng(uint32_t(o.shape.seed) + 202u);
    const float half = o.shape.size * 0.5f;
    for (int i = 0; i < o.shape.count; ++i) {
        Instance in;
        // Keep a clear lane along the axis so no star flies through the lens.
        do {
            in.pos = {rng.range(-half, half), rng.range(-half, half), 0};
        } while (in.pos.x * in.pos.x + in.pos.y * in.pos.y < half * half * 0.01f);
        in.pos.z = rng.range(0, o.shape.length);
        in.a = rng.range(0.35f, 1.0f);
        in.colour = mix(o.mat.color, o.mat.color2, rng.unit());
        o.instances.push_back(in);
    }
}

void buildUnitMeshes(World& world) {
    world.unitCube = addMesh(world, makeBox(), 0);
    world.unitSphere = addMesh(world, makeSphere(1.0f, 12, 8), 0);
    world.unitOctahedron = addMesh(world, makeOctahedron(), 0);
}

namespace {

// Everything a kind's own mesh is made from: objects that agree on it share the mesh.
std::string geometryKey(const Object& o) {
    static_assert(sizeof(Shape) == 20 * 4 + 16 + 64, "Shape must have no padding: its bytes are the key");
    const int kind = int(o.kind);
    const Color colours[2] = {o.mat.color, o.mat.color2};
    std::string key;
    key.append(reinterpret_cast<const char*>(&kind), sizeof kind);
    key.append(reinterpret_cast<const char*>(&o.shape), sizeof o.shape);
    key.append(reinterpret_cast<const char*>(colours), sizeof colours);
    key.append(reinterpret_cast<const char*>(&o.mat.glow), sizeof o.mat.glow);
    return key;
}

}  // namespace

bool buildObject(Object& o, World& world) {
    if (world.geometryRefused > 0) {   // the budget is spent: the rest is refused
        ++world.geometryRefused;
        return false;
    }
    const KindRow& row = kindRow(o.kind);
    const size_t meshesBefore = world.meshes.size();
    const bool edges = o.mat.edges.a > 0;
    const std::string key = geometryKey(o);
    const auto shared = world.sharedMeshes.find(key);
    if (shared != world.sharedMeshes.end()) {
        o.mesh = shared->second.first;
        o.edgeMesh = shared->second.second;
    } else {
        o.mesh = row.mesh ? row.mesh(o, world) : -1;
    }
    if (row.parts) row.parts(o);
    if (edges && o.edgeMesh < 0 && o.mesh >= 0) {
        Mesh lines = featureEdges(world.meshes[size_t(o.mesh)], 15.0f);
        o.edgeMesh = addMesh(world, std::move(lines), 0);
    }
    size_t made = o.instances.size();
    for (size_t i = meshesBefore; i < world.meshes.size(); ++i) made += world.meshes[i].vertexCount();
    if (world.geometrySpent + made > GEOMETRY_BUDGET) {
        world.meshes.resize(meshesBefore);
        o.mesh = o.edgeMesh = -1;
        o.instances.clear();
        ++world.geometryRefused;
        return false;
    }
    world.geometrySpent += made;
    std::pair<int, int>& entry = world.sharedMeshes.emplace(key, std::make_pair(-1, -1)).first->second;
    entry.first = o.mesh;
    if (o.edgeMesh >= 0) entry.second = o.edgeMesh;
    return true;
}

}  // namespace zyl
