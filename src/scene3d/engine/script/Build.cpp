// Turns a parsed object into geometry: one mesh of its own, or a list of parts drawn with the
// shared unit meshes.
#include "script/ScriptReader.h"
#include "kinds/Shapes.h"

namespace zyl {

namespace {

constexpr float GLOW_THRESHOLD = 0.3f;   // darker vertex colours never shine in the glow pass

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

}  // namespace

void buildUnitMeshes(World& world) {
    world.unitCube = addMesh(world, makeBox(), 0);
    world.unitSphere = addMesh(world, makeSphere(1.0f, 12, 8), 0);
    world.unitOctahedron = addMesh(world, makeOctahedron(), 0);
}

void buildObject(Object& o, World& world) {
    const Shape& s = o.shape;
    const Color a = o.mat.color, b = o.mat.color2;
    const float glow = o.mat.glow;
    switch (o.kind) {
        case Kind::Knot: o.mesh = addMesh(world, makeKnot(s, a, b), glow); break;
        case Kind::Torus: o.mesh = addMesh(world, makeTorus(s, a, b), glow); break;
        case Kind::Tunnel: o.mesh = addMesh(world, makeTunnel(s, a, b), glow); break;
        case Kind::Terrain: o.mesh = addMesh(world, makeTerrain(s, a, b), glow); break;
        case Kind::Plane: o.mesh = addMesh(world, makePlane(s), glow); break;
        case Kind::Sphere: o.mesh = addMesh(world, makeSphere(s.radius, s.segments, s.sides), glow); break;
        case Kind::Tree: o.mesh = addMesh(world, makeTree(s, a, b), glow); break;
        case Kind::Crystal: o.mesh = addMesh(world, makeCrystal(s, a, b), glow); break;
        case Kind::Disc: o.mesh = addMesh(world, makeDisc(s, a, b), glow); break;
        case Kind::Beam: o.mesh = addMesh(world, makeBeam(s, a), glow); break;
        case Kind::Grid: o.mesh = addMesh(world, makeGridLines(s), glow); break;
        case Kind::Field:
            o.mesh = addMesh(world, makeSphere(1.0f, s.segments, s.sides), 0);
            scatterField(o);
            break;
        case Kind::Shards: scatterField(o); break;
        case Kind::Stars: scatterStars(o); break;
        default: break;   // cubes, box, helix, figure, tiles: shaped every frame from unit meshes
    }
    const int surface = o.kind == Kind::Box ? world.unitCube : o.mesh;
    if (o.mat.edges.a > 0 && surface >= 0) {
        Mesh lines = featureEdges(world.meshes[size_t(surface)], 15.0f);
        o.edgeMesh = addMesh(world, std::move(lines), 0);
    }
}

}  // namespace zyl
