// Builds meshes vertex by vertex in parallel float arrays. Colours are optional and filled lazily,
// and glow colours are baked from them. Meshes draw straight from the arrays or, after compile,
// from one vertex buffer holding every array back to back plus an index buffer, with the CPU
// copies freed. drawArrays picks the source and drawFrom enables only the client arrays the pass
// needs. Because compile empties the arrays, addVertex, setColour, bakeGlow, flattenNormals and
// featureEdges only see data before it. featureEdges groups triangle sides by quantized point
// numbers to find folds and open borders. The prototypes define must precede glext.h for the
// buffer functions to be declared.
#define GL_GLEXT_PROTOTYPES 1
#include "kinds/Mesh.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace zyl {

// Once any vertex has a colour, each new vertex gets white, keeping colours at four floats per
// vertex.
uint32_t Mesh::addVertex(Vec3 p, Vec3 n, float u, float v) {
    const uint32_t index = vertexCount();
    positions.insert(positions.end(), {p.x, p.y, p.z});
    normals.insert(normals.end(), {n.x, n.y, n.z});
    texCoords.insert(texCoords.end(), {u, v});
    if (!colours.empty()) colours.insert(colours.end(), {1, 1, 1, 1});
    return index;
}

void Mesh::setColour(uint32_t vertex, Color c) {
    // The first setColour gives every existing vertex white (all four channels 1), then overwrites
    // this one.
    if (colours.size() < positions.size() / 3 * 4) colours.resize(positions.size() / 3 * 4, 1.0f);
    float* p = &colours[size_t(vertex) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Mesh::addTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

void Mesh::addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    addTriangle(a, b, c);
    addTriangle(a, c, d);
}

void Mesh::paintAll(Color c) {
    colours.assign(positions.size() / 3 * 4, 1.0f);
    for (uint32_t i = 0; i < vertexCount(); ++i) setColour(i, c);
}

void Mesh::bakeGlow(float glow, float threshold) {
    glowColours.clear();
    if (colours.empty()) return;
    glowColours.resize(colours.size());
    for (size_t i = 0; i + 3 < colours.size(); i += 4) {
        const Color c = {colours[i], colours[i + 1], colours[i + 2], colours[i + 3]};
        // Brightness ramps from the threshold up to full luminance; the 1e-4 keeps the divisor
        // above 0 when threshold is 1. Alpha is kept unscaled, so only rgb dims.
        const float bright = smooth01((luminance(c) - threshold) / (1.0f - threshold + 1e-4f));
        const float s = glow * bright;
        glowColours[i] = c.r * s;
        glowColours[i + 1] = c.g * s;
        glowColours[i + 2] = c.b * s;
        glowColours[i + 3] = c.a;
    }
}

Mesh::Source Mesh::arraysSource() const {
    // Empty arrays become null so drawFrom skips them. Positions and indices are passed as they
    // are.
    auto at = [](const auto& v) -> const void* { return v.empty() ? nullptr : v.data(); };
    return {positions.data(), at(normals),      at(texCoords),
            at(colours),      at(glowColours),  indices.data(), GLsizei(indices.size())};
}

Mesh::Source Mesh::bufferSource() const {
    // Offsets into the bound buffers. Positions sit at 0, so 0 can mean "absent" for the other
    // arrays.
    auto at = [](size_t offset) -> const void* { return offset ? reinterpret_cast<const void*>(offset) : nullptr; };
    return {nullptr, at(normalsAt), at(texCoordsAt), at(coloursAt), at(glowAt), nullptr, indexCount};
}

void Mesh::drawFrom(const Source& from, Arrays which) const {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, from.positions);
    // Normals only in the normal pass. The shape pass uses positions alone, so the current colour
    // applies. Without glow colours the glow pass also falls back to the current colour.
    const bool withNormals = from.normals && which == Arrays::Normal;
    if (withNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, from.normals);
    }
    if (from.texCoords && which != Arrays::Shape) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, from.texCoords);
    }
    const void* cols = which == Arrays::Glow ? from.glow : from.colours;
    if (cols && which != Arrays::Shape) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, cols);
    }
    glDrawElements(primitive, from.count, GL_UNSIGNED_INT, from.indices);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void Mesh::drawArrays(Arrays which) const {
    // After compile the index vector is empty, so the count comes from indexCount. Both buffers
    // are unbound afterwards so later client-array draws are not read as buffer offsets.
    if (buffer != 0) {
        if (indexCount == 0) return;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        drawFrom(bufferSource(), which);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return;
    }
    if (indices.empty()) return;
    drawFrom(arraysSource(), which);
}

void Mesh::compile() {
    // Compiles once. A mesh with no indices gets no buffers and stays drawable from its arrays.
    if (buffer != 0 || indices.empty()) return;
    const std::vector<float>* parts[] = {&positions, &normals, &texCoords, &colours, &glowColours};
    size_t* places[] = {nullptr, &normalsAt, &texCoordsAt, &coloursAt, &glowAt};
    size_t bytes = 0;
    for (const std::vector<float>* p : parts) bytes += p->size() * sizeof(float);
    glGenBuffers(1, &buffer);
    glGenBuffers(1, &indexBuffer);
    // If either name is missing, release frees the one made, and the mesh keeps drawing from its
    // arrays.
    if (buffer == 0 || indexBuffer == 0) {
        release();
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STATIC_DRAW);
    size_t offset = 0;
    // Example with 4 vertices, colours and no texture coordinates: positions take 48 bytes at 0,
    // normals sit at 48, texCoordsAt stays 0, colours sit at 96 and glow at 160.
    for (int i = 0; i < 5; ++i) {
        const size_t size = parts[i]->size() * sizeof(float);
        if (places[i]) *places[i] = size ? offset : 0;
        if (size) glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), parts[i]->data());
        offset += size;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    indexCount = GLsizei(indices.size());
    // The buffers hold the driver's copy: ours would only be kept twice.
    std::vector<float>().swap(positions), std::vector<float>().swap(normals), std::vector<float>().swap(texCoords);
    std::vector<float>().swap(colours), std::vector<float>().swap(glowColours);
    std::vector<uint32_t>().swap(indices);
}

void Mesh::release() {
    if (buffer != 0) glDeleteBuffers(1, &buffer);
    if (indexBuffer != 0) glDeleteBuffers(1, &indexBuffer);
    buffer = indexBuffer = 0;
    // After release a compiled mesh has neither buffers nor arrays and draws nothing.
    indexCount = 0;
}

void Mesh::draw(Pass pass) const { drawArrays(pass == Pass::Glow ? Arrays::Glow : Arrays::Normal); }

void Mesh::drawShape() const { drawArrays(Arrays::Shape); }

void flattenNormals(Mesh& mesh) {
    // Only triangle lists; line meshes are left as they are.
    if (mesh.primitive != GL_TRIANGLES) return;
    Mesh flat;
    const bool coloured = !mesh.colours.empty();
    if (coloured) flat.colours.reserve(mesh.indices.size() * 4);
    auto pos = [&](uint32_t i) {
        return Vec3{mesh.positions[i * 3], mesh.positions[i * 3 + 1], mesh.positions[i * 3 + 2]};
    };
    // Three fresh vertices per triangle sharing its face normal, so vertex count becomes 3 ×
    // triangles. Texture coordinates are read for every vertex, so the mesh must carry them.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t idx[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        const Vec3 n = normalize(cross(pos(idx[1]) - pos(idx[0]), pos(idx[2]) - pos(idx[0])));
        uint32_t out[3];
        for (int k = 0; k < 3; ++k) {
            const uint32_t i = idx[k];
            out[k] = flat.addVertex(pos(i), n, mesh.texCoords[i * 2], mesh.texCoords[i * 2 + 1]);
            if (coloured) {
                const float* c = &mesh.colours[size_t(i) * 4];
                flat.setColour(out[k], {c[0], c[1], c[2], c[3]});
            }
        }
        flat.addTriangle(out[0], out[1], out[2]);
    }
    flat.primitive = mesh.primitive;
    mesh = std::move(flat);
}

}  // namespace zyl

namespace zyl {

namespace {

using PointKey = std::tuple<long, long, long>;

PointKey keyOf(const Mesh& m, uint32_t i) {
    // Positions are rounded to 1/4096 (0.5 becomes 2048), so copies of a vertex along a seam share
    // one key.
    auto q = [](float v) { return std::lround(double(v) * 4096.0); };
    return {q(m.positions[i * 3]), q(m.positions[i * 3 + 1]), q(m.positions[i * 3 + 2])};
}

// One number per distinct point (vertices at the same place share it), rising with the point's
// key, so that ordering sides by these numbers orders them by their points.
std::vector<uint32_t> pointNumbers(const Mesh& mesh) {
    const uint32_t count = mesh.vertexCount();
    std::vector<std::pair<PointKey, uint32_t>> keyed(count);
    for (uint32_t i = 0; i < count; ++i) keyed[i] = {keyOf(mesh, i), i};
    // Sorting puts equal keys side by side, so each distinct point gets the next number in key
    // order.
    std::sort(keyed.begin(), keyed.end());
    std::vector<uint32_t> number(count);
    uint32_t next = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0 && keyed[i].first != keyed[i - 1].first) ++next;
        number[keyed[i].second] = next;
    }
    return number;
}

}  // namespace

Mesh featureEdges(const Mesh& mesh, float minAngleDeg) {
    Mesh lines;
    lines.primitive = GL_LINES;
    if (mesh.primitive != GL_TRIANGLES) return lines;
    // Every side of every triangle, sorted by its two points and then by triangle: the sides a
    // fold or border line is made of are neighbours, the first triangle's first.
    struct Side {
        // Smaller point number in the high half, so both triangles of a shared side get the same
        // key whatever their winding.
        uint64_t points;
        uint32_t triangle, a, b;
        bool operator<(const Side& o) const { return points != o.points ? points < o.points : triangle < o.triangle; }
    };
    auto pos = [&](uint32_t i) { return Vec3{mesh.positions[i * 3], mesh.positions[i * 3 + 1], mesh.positions[i * 3 + 2]}; };
    const std::vector<uint32_t> number = pointNumbers(mesh);
    const size_t triangles = mesh.indices.size() / 3;
    std::vector<Vec3> normal(triangles);
    std::vector<Side> sides;
    sides.reserve(triangles * 3);
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t* v = &mesh.indices[t * 3];
        normal[t] = normalize(cross(pos(v[1]) - pos(v[0]), pos(v[2]) - pos(v[0])));
        for (int k = 0; k < 3; ++k) {
            uint32_t a = v[k], b = v[(k + 1) % 3];
            if (number[b] < number[a]) std::swap(a, b);
            sides.push_back({uint64_t(number[a]) << 32 | number[b], uint32_t(t), a, b});
        }
    }
    std::sort(sides.begin(), sides.end());
    // For example, minAngleDeg 30 gives about 0.866. Neighbours whose normals' dot falls below it
    // count as a fold.
    const float cosLimit = std::cos(minAngleDeg * DEG);
    for (size_t first = 0, end = 0; first < sides.size(); first = end) {
        bool fold = false;
        // Compares the first triangle with each other one on this side. A side found only once is
        // an open border and is drawn too, using the first side's ends.
        for (end = first + 1; end < sides.size() && sides[end].points == sides[first].points; ++end)
            if (dot(normal[sides[first].triangle], normal[sides[end].triangle]) < cosLimit) fold = true;
        if (!fold && end - first != 1) continue;
        const uint32_t a = lines.addVertex(pos(sides[first].a), {0, 1, 0});
        const uint32_t b = lines.addVertex(pos(sides[first].b), {0, 1, 0});
        lines.indices.insert(lines.indices.end(), {a, b});
    }
    // Only positions stay, so the lines draw unlit and untextured.
    lines.normals.clear();
    lines.texCoords.clear();
    return lines;
}

}  // namespace zyl
