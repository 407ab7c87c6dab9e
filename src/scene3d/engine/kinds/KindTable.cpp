// The table of scene-object kinds (see KindTable.h): one row each, in the order of enum Kind.
#include "kinds/KindTable.h"

#include <array>
#include <iterator>

#include "draw/ObjectDraw.h"
#include "kinds/Shapes.h"
#include "script/ScriptReader.h"

namespace zyl {

namespace {

// Names for the `closed` column of the rows below.
constexpr bool CLOSED = true, OPEN = false;

// The surface made by a mesh maker of Shapes.h from the shape and both colours.
template <Mesh (*MAKE)(const Shape&, Color, Color)>
int ownMesh(const Object& o, World& world) {
    // The maker is a template argument, so each ownMesh<…> is a plain function matching
    // KindRow::mesh. It receives the object's shape, both colours and its glow.
    return addMesh(world, MAKE(o.shape, o.mat.color, o.mat.color2), o.mat.glow);
}

// Kinds that are light rather than matter: unlit, glowing, added (or alpha) over the scene.
void shine(Material& m, Blend blend) {
    // Unlit, full glow and the given blend. Stars, disc, beam and grid add over the scene; tiles
    // stay opaque.
    m.lit = false;
    m.glow = 1;
    m.blend = blend;
}

// constexpr rows. Lambdas without captures convert to the row's function pointers. Kinds with a
// null mesh (cubes, helix, figure, tiles, shards) are drawn from unit meshes. Field builds one
// unit sphere with glow 0 whatever its colours, and box reuses world.unitCube. The readShapeWith
// readers pass their own attribute word and limit, which the header notes differ between kinds.
constexpr KindRow KINDS[] = {
    // kind, word, closed,
    //   defaults, shape reader, mesh, parts, draw
    {Kind::Knot, "knot", CLOSED,
     [](Shape& s, Material&) { s.radius = 3; s.tube = 0.35f; s.segments = 160; s.sides = 12; },
     readShape, ownMesh<makeKnot>, nullptr, drawSurface},
    {Kind::Torus, "torus", CLOSED,
     [](Shape& s, Material&) { s.radius = 2; s.tube = 0.25f; s.segments = 48; s.sides = 10; },
     readShape, ownMesh<makeTorus>, nullptr, drawSurface},
    {Kind::Tunnel, "tunnel", CLOSED,
     [](Shape& s, Material& m) {
         // Tunnel defaults: radius 3, length 60, amp 2, count 4, with nearly no specular.
         s.radius = 3; s.length = 60; s.segments = 60; s.sides = 24; s.amp = 2; s.count = 4;
         m.specular = 0.1f;
     },
     readShape, ownMesh<makeTunnel>, nullptr, drawSurface},
    {Kind::Terrain, "terrain", CLOSED,
     [](Shape& s, Material& m) { s.size = 80; s.height = 12; s.count = 48; m.specular = 0.05f; },
     readShape, ownMesh<makeTerrain>, nullptr, drawSurface},
    {Kind::Plane, "plane", OPEN,
     [](Shape& s, Material&) { s.size = 40; s.count = 8; },
     readShape, [](const Object& o, World& w) { return addMesh(w, makePlane(o.shape), o.mat.glow); }, nullptr,
     drawSurface},
    {Kind::Sphere, "sphere", CLOSED,
     [](Shape& s, Material&) { s.radius = 1; s.segments = 24; s.sides = 16; },
     readShape,
     [](const Object& o, World& w) {
         // The sphere's mesh depends only on radius, segments and sides; colours are not passed to
         // makeSphere.
         return addMesh(w, makeSphere(o.shape.radius, o.shape.segments, o.shape.sides), o.mat.glow);
     },
     nullptr, drawSurface},
    {Kind::Field, "field", CLOSED,
     [](Shape& s, Material&) { s.count = 40; s.size = 20; s.radius = 0.5f; s.segments = 12; s.sides = 8; },
     readShape,
     [](const Object& o, World& w) { return addMesh(w, makeSphere(1.0f, o.shape.segments, o.shape.sides), 0); },
     scatterField, drawField},
    {Kind::Cubes, "cubes", CLOSED,
     [](Shape& s, Material&) { s.count = 10; s.spacing = 1.2f; s.size = 1; s.amp = 3; s.wave = 0.6f; s.speed = 2; },
     [](const Attributes& a, Shape& s) { readShapeWith(a, s, "tube", 24); }, nullptr, nullptr, drawCubes},
    {Kind::Box, "box", CLOSED,
     [](Shape& s, Material&) { s.size = 1; },
     readShape, [](const Object&, World& w) { return w.unitCube; }, nullptr, drawBox},
    {Kind::Tree, "tree", OPEN,
     [](Shape& s, Material& m) {
         // Branching tree defaults: depth 5 with a thin trunk, and little specular.
         s.depth = 5; s.length = 2.2f; s.radius = 0.22f; s.size = 0.35f; s.sides = 5;
         m.specular = 0.05f;
     },
     readShape, ownMesh<makeTree>, nullptr, drawSurface},
    {Kind::Stars, "stars", OPEN,
     [](Shape& s, Material& m) {
         // 500 stars by default; the reader on the row below allows up to 4000.
         s.count = 500; s.size = 40; s.length = 120; s.speed = 30; s.amp = 0.05f;
         shine(m, Blend::Add);
         m.fogged = false;   // the far sky must not fade into the fog
     },
     [](const Attributes& a, Shape& s) { readShapeWith(a, s, "tube", 4000); }, nullptr, scatterStars, drawStars},
    {Kind::Crystal, "crystal", CLOSED,
     [](Shape& s, Material& m) { s.radius = 1.5f; s.amp = 0.8f; m.specular = 0.9f; m.shininess = 80; },
     readShape, ownMesh<makeCrystal>, nullptr, drawSurface},
    {Kind::Helix, "helix", CLOSED,
     [](Shape& s, Material&) { s.count = 24; s.radius = 1.5f; s.spacing = 0.5f; s.angle = 30; s.size = 0.25f; },
     readShape, nullptr, nullptr, drawHelix},
    {Kind::Figure, "figure", CLOSED,
     [](Shape& s, Material&) { s.size = 1; },
     readShape, nullptr, nullptr, drawFigure},
    {Kind::Tiles, "tiles", OPEN,
     [](Shape& s, Material& m) { s.count = 8; s.size = 1.2f; s.speed = 0.3f; shine(m, Blend::Opaque); },
     [](const Attributes& a, Shape& s) { readShapeWith(a, s, "tube", 24); }, nullptr, nullptr, drawTiles},
    {Kind::Disc, "disc", OPEN,
     [](Shape& s, Material& m) { s.radius = 3; s.tube = 2; s.segments = 64; shine(m, Blend::Add); },
     [](const Attributes& a, Shape& s) { readShapeWith(a, s, "inner", 400); }, ownMesh<makeDisc>, nullptr,
     drawSurface},
    {Kind::Beam, "beam", OPEN,
     [](Shape& s, Material& m) { s.radius = 1.2f; s.length = 8; s.sides = 16; shine(m, Blend::Add); },
     readShape, [](const Object& o, World& w) { return addMesh(w, makeBeam(o.shape, o.mat.color), o.mat.glow); },
     nullptr, drawSurface},
    {Kind::Grid, "grid", OPEN,
     [](Shape& s, Material& m) { s.size = 40; s.count = 40; shine(m, Blend::Add); },
     readShape, [](const Object& o, World& w) { return addMesh(w, makeGridLines(o.shape), o.mat.glow); }, nullptr,
     drawSurface},
    {Kind::Shards, "shards", CLOSED,
     [](Shape& s, Material&) { s.count = 40; s.size = 20; s.radius = 0.5f; s.segments = 12; s.sides = 8; },
     readShape, nullptr, scatterField, drawShards},
    // Placed by <model> (model/ModelElement.cpp) and drawn by model/ModelDraw: no word, no row work.
    {Kind::Model, nullptr, CLOSED, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// A missing or extra row fails compilation, not lookup.
static_assert(std::size(KINDS) == KIND_COUNT, "one row per enumerator of Kind");

// Each row stands at its enumerator's place, so kindRow is an index.
constexpr bool rowsInOrder() {
    // Runs at compile time. A row out of place would make kindRow return another kind's row.
    for (size_t i = 0; i < std::size(KINDS); ++i)
        if (KINDS[i].kind != Kind(i)) return false;
    return true;
}
static_assert(rowsInOrder(), "the rows stand in the order of enum Kind");

// Copies each row's word at compile time. The model row gives null, so kind="…" cannot choose it.
constexpr std::array<const char*, KIND_COUNT> wordsOfRows() {
    std::array<const char*, KIND_COUNT> words = {};
    for (size_t i = 0; i < KIND_COUNT; ++i) words[i] = KINDS[i].word;
    return words;
}
constexpr std::array<const char*, KIND_COUNT> KIND_WORDS = wordsOfRows();

}  // namespace

// Indexes without a check: `kind` must be below Kind::Count, and Count itself would read past the
// table.
const KindRow& kindRow(Kind kind) { return KINDS[size_t(kind)]; }

// KIND_COUNT pointers with static lifetime, in enum order.
const char* const* kindWords() { return KIND_WORDS.data(); }

}  // namespace zyl
