// Procedural meshes: every shape the script can ask for is generated here, once, at parse time.
#pragma once

#include "kinds/Mesh.h"
#include "World.h"

namespace zyl {

Mesh makeKnot(const Shape& s, Color a, Color b);
Mesh makeTorus(const Shape& s, Color a, Color b);
Mesh makeTunnel(const Shape& s, Color a, Color b);
Mesh makeTerrain(const Shape& s, Color low, Color high);
Mesh makePlane(const Shape& s);
Mesh makeSphere(float radius, int slices, int stacks);
Mesh makeBox();                        // unit cube centred on the origin
Mesh makeOctahedron();                 // unit radius, faceted
Mesh makeCrystal(const Shape& s, Color a, Color b);
Mesh makeDisc(const Shape& s, Color inner, Color outer);
Mesh makeBeam(const Shape& s, Color c);
Mesh makeGridLines(const Shape& s);

// L-system tree: every apex A of the word (`axiom`, default "A") is rewritten `depth` times by
// `rule` (default a three-way fork), then a turtle draws it. Symbols: F branch, f move, + - yaw,
// & ^ pitch, / \ roll, [ ] push and pop (a pushed branch is `shrink` times as long and `taper`
// times as thick), L leaves; an apex left at the end also becomes leaves.
// Writes a line to stderr and stops growing when the word would get too long.
Mesh makeTree(const Shape& s, Color bark, Color leaves);

// Terrain height at (x, z) for a terrain shape: used for the mesh and by walker cameras.
float terrainHeight(const Shape& s, float x, float z);

// Makes every triangle face the way its vertex normals point.
void orientTriangles(Mesh& mesh);

}  // namespace zyl
