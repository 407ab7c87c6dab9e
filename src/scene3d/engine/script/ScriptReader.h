// Reads the engine3D section of the project script into a World. Problems are reported on
// standard error, one line each, prefixed "zylEngineFW:"; what can be read is kept.
#pragma once

#include "World.h"


namespace zyl {

constexpr size_t OBJECTS_MAX = 64;    // objects and models of one scene
constexpr size_t CAMERAS_MAX = 256;
// Vertices of the meshes made for objects (a shared mesh counts once) plus their parts (stars,
// field spheres), about eight times what the shipped section makes (24645): whatever a script
// asks for, its read stays near a tenth of a second and 50 MB. Objects past it are refused.
constexpr size_t GEOMETRY_BUDGET = 200000;
// Particles of all emitters' pools together (the shipped section: 4777).
constexpr size_t PARTICLES_BUDGET = 32768;

struct ReadResult {
    bool ok = false;        // false: no usable section, the world is empty
    int warnings = 0;       // lines written about parts that were skipped or corrected
};

class ModelCache;
class Attributes;

// `models` reads and keeps the files of <model> elements; without it they are skipped.
ReadResult readScript(const char* fileName, World& world, ModelCache* models = nullptr);
// The same from `size` bytes of the script's text, as read by the show: `fileName` only names it
// in messages and is where <model> files are found beside.
ReadResult readScriptText(const char* fileName, const char* text, size_t size, World& world,
                          ModelCache* models = nullptr);

// The parts every placed thing shares: its material and its clock.
void readMaterial(const Attributes& a, Material& m);
void readClock(const Attributes& a, Clock& c);
// The shape attributes of an object, for the kinds' rows (kinds/KindTable.cpp): `tubeWord` is the
// tube's spelling (a disc's "inner"), `countMost` the largest count. readShape: "tube", 400.
void readShapeWith(const Attributes& a, Shape& s, const char* tubeWord, int countMost);
void readShape(const Attributes& a, Shape& s);
// Where an object stands and whether it starts hidden: pos, rot, spin, scale, hidden.
void readPlacement(const Attributes& a, Object& o);
// A <model> element of scene `sceneIndex` (model/ModelElement.cpp).
void readModel(const Attributes& a, const char* scriptFile, int sceneIndex, Scene& scene, World& world, ModelCache* models);

// Builds the meshes and part lists of one object into the world (also used by the tests' fixtures
// through readScript). False, with nothing made, once the world's geometry budget is spent.
bool buildObject(Object& object, World& world);
void buildUnitMeshes(World& world);
// What the kinds' rows build with: a mesh made into the world (its glow colours baked), and the
// parts a field of spheres or shards and a sky of stars place once.
int addMesh(World& world, Mesh&& mesh, float glow);
void scatterField(Object& object);
void scatterStars(Object& object);

}  // namespace zyl
