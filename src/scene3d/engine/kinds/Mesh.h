// A static triangle (or line) mesh built once from the script, drawn from client arrays or, once
// compiled, from buffers of the driver's. Meshes with per-vertex colours also carry the colours
// of the glow pass, baked from the bright parts of the normal colours.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "VecMath.h"

namespace zyl {

enum class Pass { Normal, Glow };

struct Mesh {
    GLenum primitive = GL_TRIANGLES;
    std::vector<float> positions;   // xyz
    std::vector<float> normals;     // xyz, empty for unlit line meshes
    std::vector<float> texCoords;   // uv, may be empty
    std::vector<float> colours;     // rgba, may be empty (then the object's colour is used)
    std::vector<float> glowColours; // rgba, filled by bakeGlow when colours exist
    std::vector<uint32_t> indices;
    // Once compiled: every array one after another in `buffer` (positions first, at 0), the
    // indices in `indexBuffer`; an array's place, 0 where it has none (0 until compiled).
    GLuint buffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
    size_t normalsAt = 0, texCoordsAt = 0, coloursAt = 0, glowAt = 0;

    uint32_t vertexCount() const { return uint32_t(positions.size() / 3); }
    size_t triangleCount() const { return primitive == GL_TRIANGLES ? indices.size() / 3 : 0; }

    uint32_t addVertex(Vec3 p, Vec3 n, float u = 0, float v = 0);
    void setColour(uint32_t vertex, Color c);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    void addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);   // counter-clockwise
    void paintAll(Color c);   // gives every vertex a colour (so later parts can differ)

    // Glow colours: the normal colours where they are bright, black elsewhere, times `glow`.
    void bakeGlow(float glow, float threshold);

    // Needs a current context. Puts the arrays into the buffers (a no-op when they exist) and
    // frees ours (the driver keeps its one copy; a world is read again, not compiled again).
    // Buffers rather than display lists: three lists a mesh (normal, glow, bare shape) held the
    // vertices three times, and compiling the shipped show's took ~70 ms at start-up.
    void compile();
    // Deletes the buffers (a no-op without them; the names are shared by every context).
    void release();
    // Draws from the buffers when compiled, else straight from the arrays.
    void draw(Pass pass) const;
    // Positions only, in the current colour: the edge lines drawn over a surface.
    void drawShape() const;

private:
    enum class Arrays { Normal, Glow, Shape };
    // Where each array is: our vectors, or places in the bound buffers (null: none).
    struct Source {
        const void* positions;
        const void* normals;
        const void* texCoords;
        const void* colours;
        const void* glow;
        const void* indices;
        GLsizei count;
    };
    Source arraysSource() const;
    Source bufferSource() const;
    void drawFrom(const Source& from, Arrays which) const;
    void drawArrays(Arrays which) const;
};

// Turns every vertex of a triangle soup into its own copy with the face normal: the faceted look
// of the crystal kinds.
void flattenNormals(Mesh& mesh);

// The lines where a triangle mesh folds by more than `minAngleDeg` (and its open borders): the
// edges drawn over a surface, without the diagonals that split its quads.
Mesh featureEdges(const Mesh& mesh, float minAngleDeg);

}  // namespace zyl
