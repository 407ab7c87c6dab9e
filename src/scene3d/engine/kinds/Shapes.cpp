/*
 * Builds every procedural mesh from a few shared helpers. Most curved shapes hand gridSurface a
 * lambda that maps (u, v) in [0, 1] to a position and normal. gridSurface lays the vertices out
 * row by row and joins them with quads, and the callers then recolour vertices using the row-major
 * index i * (cols + 1) + j that this layout gives. Most triangle meshes end with orientTriangles,
 * which flips any triangle whose winding disagrees with its vertex normals, so generators can add
 * faces in any order. The terrain height function serves both the terrain mesh and outside
 * callers.
 */
#include "kinds/Shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace zyl {

namespace {

// Grid of (rows + 1) x (cols + 1) vertices from a surface function; wraps nothing, so seams
// duplicate their vertices (that keeps texture coordinates continuous).
using Surface = std::function<void(float u, float v, Vec3& pos, Vec3& normal)>;

// Vertices go row by row, with v = i / rows down the rows and u = j / cols along them, so vertex
// (i, j) has index i * (cols + 1) + j. Each cell becomes one quad from its corner a: a, a + 1, a +
// stride + 1, a + stride. Example: rows 1 and cols 2 give six vertices and the quads 0 1 4 3 and 1
// 2 5 4. Texture coordinates are u and v times the tile counts.
Mesh gridSurface(int rows, int cols, const Surface& f, float tileU = 1, float tileV = 1) {
    Mesh m;
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= cols; ++j) {
            const float u = float(j) / float(cols), v = float(i) / float(rows);
            Vec3 p, n;
            f(u, v, p, n);
            m.addVertex(p, n, u * tileU, v * tileV);
        }
    }
    const uint32_t stride = uint32_t(cols + 1);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const uint32_t a = uint32_t(i) * stride + uint32_t(j);
            m.addQuad(a, a + 1, a + stride + 1, a + stride);
        }
    return m;
}

// Positions and normals are flat float arrays holding three floats per vertex, so vertex i starts
// at i * 3.
Vec3 vertexAt(const Mesh& m, uint32_t i) {
    return {m.positions[i * 3], m.positions[i * 3 + 1], m.positions[i * 3 + 2]};
}
Vec3 normalAt(const Mesh& m, uint32_t i) {
    return {m.normals[i * 3], m.normals[i * 3 + 1], m.normals[i * 3 + 2]};
}

// A (p, q) torus-knot curve. Its distance from the z axis, r, stays between 1 and 3, which is why
// makeKnot scales it by radius / 3.
Vec3 knotPoint(int p, int q, float t) {
    const float r = std::cos(float(q) * t) + 2.0f;
    return {r * std::cos(float(p) * t), r * std::sin(float(p) * t), -std::sin(float(q) * t)};
}

// Value noise on an integer lattice, smoothly interpolated; repeatable per seed.
float lattice(int x, int z, int seed) {
    // Mixes the lattice coordinates and seed into a 32-bit hash, with unsigned arithmetic
    // wrapping. It then keeps the low 24 bits and divides by their maximum, giving a value in [0,
    // 1].
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(z) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

// Bilinear blend of the four lattice values around (x, z), with the fractional offsets passed
// through smooth01 first. floor, unlike a cast, puts negative coordinates in the right cell: x =
// -0.25 lies in cell -1 with offset 0.75.
float valueNoise(float x, float z, int seed) {
    const float fx = std::floor(x), fz = std::floor(z);
    const int ix = int(fx), iz = int(fz);
    const float tx = smooth01(x - fx), tz = smooth01(z - fz);
    const float a = lattice(ix, iz, seed), b = lattice(ix + 1, iz, seed);
    const float c = lattice(ix, iz + 1, seed), d = lattice(ix + 1, iz + 1, seed);
    return mixf(mixf(a, b, tx), mixf(c, d, tx), tz);
}

}  // namespace

void orientTriangles(Mesh& m) {
    // Only triangle lists that have normals can be checked; lines and meshes without normals
    // return unchanged.
    if (m.primitive != GL_TRIANGLES || m.normals.empty()) return;
    // Stops at the last whole triangle, so one or two trailing indices are ignored.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        const Vec3 face = cross(vertexAt(m, b) - vertexAt(m, a), vertexAt(m, c) - vertexAt(m, a));
        const Vec3 n = normalAt(m, a) + normalAt(m, b) + normalAt(m, c);
        // The face normal implied by the winding is compared with the summed vertex normals. When
        // they point apart, swapping the second and third index reverses the winding. A degenerate
        // triangle gives a zero face normal and a dot of 0, so it is left as it is.
        if (dot(face, n) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

Mesh makeKnot(const Shape& s, Color a, Color b) {
    const float scale = s.radius / 3.0f;
    const int p = std::max(1, s.p), q = std::max(1, s.q);
    const int rows = std::max(8, s.segments), cols = std::max(3, s.sides);
    // A rotation-minimising frame along the curve: the tube does not twist where the knot bends
    // hard, and the little twist left at the end is spread evenly so the seam closes.
    std::vector<Vec3> centre(size_t(rows) + 1), side(size_t(rows) + 1), tangent(size_t(rows) + 1);
    for (int i = 0; i <= rows; ++i) {
        // Row i sits at curve parameter t = 2πi / rows, so the last row repeats row 0's point. The
        // tangent is a central difference over ±0.01.
        const float t = float(i) / float(rows) * 2.0f * PI, e = 0.01f;
        centre[size_t(i)] = knotPoint(p, q, t) * scale;
        tangent[size_t(i)] = normalize(knotPoint(p, q, t + e) - knotPoint(p, q, t - e));
    }
    // Starts with a side vector perpendicular to the tangent. When the tangent lies along z the
    // cross product vanishes, and {1, 0, 0} is handed to normalize for that case.
    side[0] = normalize(cross(tangent[0], Vec3{0, 0, 1}), {1, 0, 0});
    for (int i = 1; i <= rows; ++i) {
        const Vec3 t = tangent[size_t(i)];
        const Vec3 prev = side[size_t(i) - 1];
        // Each side vector is the previous one with its component along the new tangent removed.
        // This carries the frame along the curve without spinning it about the tangent.
        side[size_t(i)] = normalize(prev - t * dot(prev, t), prev);
    }
    const Vec3 endSide = side[size_t(rows)], endUp = cross(tangent[size_t(rows)], endSide);
    // After one full loop, side[rows] generally no longer matches side[0]. mismatch is side[0]'s
    // angle in the end frame, and the ring angle below adds mismatch * v, so the last ring is
    // turned by the full amount and meets the first.
    const float mismatch = std::atan2(dot(side[0], endUp), dot(side[0], endSide));
    Mesh m = gridSurface(rows, cols, [&](float u, float v, Vec3& pos, Vec3& n) {
        // Here v is exactly i / rows, so rounding recovers the row index of the precomputed frame.
        const size_t i = size_t(std::lround(v * float(rows)));
        const Vec3 t = tangent[i], sd = side[i], up = cross(t, sd);
        const float ang = u * 2.0f * PI + mismatch * v;
        n = sd * std::cos(ang) + up * std::sin(ang);
        pos = centre[i] + n * s.tube;
    });
    m.paintAll(a);
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= cols; ++j) {
            const float t = float(i) / float(rows);
            // Colour cycles q times along the knot: factor 1 (colour b) at t = 0 and every 1 / q,
            // and factor 0 (colour a) halfway between. Example: for q = 3, b falls at t = 0, 1/3,
            // 2/3 and 1.
            m.setColour(uint32_t(i * (cols + 1) + j), mix(a, b, 0.5f + 0.5f * std::cos(t * 2 * PI * float(q))));
        }
    orientTriangles(m);
    return m;
}

Mesh makeTorus(const Shape& s, Color a, Color b) {
    const int rows = std::max(8, s.segments), cols = std::max(3, s.sides);
    Mesh m = gridSurface(rows, cols, [&](float u, float v, Vec3& pos, Vec3& n) {
        // v goes round the main ring in the xz plane and u round the tube. The normal is the unit
        // offset from the ring's centre line, so pos is that line plus tube times the normal.
        const float big = v * 2 * PI, small = u * 2 * PI;
        const Vec3 ring = {std::cos(big), 0, std::sin(big)};
        n = ring * std::cos(small) + Vec3{0, std::sin(small), 0};
        pos = ring * s.radius + n * s.tube;
    });
    m.paintAll(a);
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= cols; ++j) {
            const float up = std::sin(float(j) / float(cols) * 2 * PI);
            // The sine of the tube angle is +1 at the top of the tube and -1 at the bottom, so the
            // upper half leans to b and the lower half to a.
            m.setColour(uint32_t(i * (cols + 1) + j), mix(a, b, 0.5f + 0.5f * up));
        }
    orientTriangles(m);
    return m;
}

Mesh makeTunnel(const Shape& s, Color a, Color b) {
    const int rows = std::max(4, s.segments), cols = std::max(3, s.sides);
    auto centre = [&](float z) {
        // The centre line runs from z = 0 to z = -length. ramp is smooth01(0) at the mouth and
        // smooth01(1) a quarter of the length in, which eases in the sideways wander. The 1e-3
        // keeps the divisor above zero when length is 0.
        const float ramp = smooth01(-z / (s.length * 0.25f + 1e-3f));
        return Vec3{s.amp * std::sin(z * 0.11f * s.wave) * ramp, s.amp * 0.6f * std::sin(z * 0.07f * s.wave + 1.0f) * ramp, z};
    };
    Mesh m = gridSurface(rows, cols, [&](float u, float v, Vec3& pos, Vec3& n) {
        const float ang = u * 2 * PI;
        const Vec3 out = {std::cos(ang), std::sin(ang), 0};
        // Normals point inward, towards a viewer inside the tunnel, and orientTriangles then winds
        // the triangles to match.
        n = out * -1.0f;
        pos = centre(-v * s.length) + out * s.radius;
    }, float(std::max(1, s.count)), s.length / (2 * PI * s.radius) * float(std::max(1, s.count)));
    m.paintAll(a);
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= cols; ++j) {
            const float ang = float(j) / float(cols) * 2 * PI;
            // cos(3 * ang) gives three stripes of colour b around the tunnel.
            m.setColour(uint32_t(i * (cols + 1) + j), mix(a, b, 0.5f + 0.5f * std::cos(3 * ang)));
        }
    orientTriangles(m);
    return m;
}

float terrainHeight(const Shape& s, float x, float z) {
    // The first octave spans about four lattice cells across s.size. size is floored at 1 so a
    // tiny terrain cannot divide by zero.
    const float f = 4.0f / std::max(1.0f, s.size);
    float h = 0, amp = 1, norm = 0;
    // Uses five octaves, each at half the amplitude and 2.03 times the frequency of the last, with
    // its own seed offset. norm ends at 1.9375, so dividing by it gives a weighted average of the
    // octaves.
    for (int o = 0; o < 5; ++o) {
        h += valueNoise(x * f, z * f, s.seed + o * 17) * amp;
        norm += amp;
        amp *= 0.5f;
        x *= 2.03f;
        z *= 2.03f;
    }
    // Worked numbers for the shaping below: h = 0.5 becomes about 0.29 and h = 0.9 about 0.83,
    // before scaling by height.
    h /= norm;
    // Ridges rise sharper than valleys fall: the mountains look carved.
    return std::pow(h, 1.8f) * s.height;
}

Mesh makeTerrain(const Shape& s, Color low, Color high) {
    // cells is clamped to 4..96, and step is the spacing between grid points.
    const int cells = std::clamp(s.count, 4, 96);
    const float half = s.size * 0.5f, step = s.size / float(cells);
    // Heights once per grid point (and a border of one): the normals come from the neighbours.
    const int side = cells + 3;
    // Each axis has cells + 3 points: the cells + 1 grid points plus one border point on each
    // side, so every grid point has both neighbours for its normal. Storage indices are shifted by
    // one, which height() undoes.
    std::vector<float> heights(size_t(side) * size_t(side));
    auto coord = [&](int k) { return -half + float(k) / float(cells) * s.size; };
    for (int i = -1; i <= cells + 1; ++i)
        for (int j = -1; j <= cells + 1; ++j) heights[size_t(i + 1) * size_t(side) + size_t(j + 1)] = terrainHeight(s, coord(j), coord(i));
    auto height = [&](int j, int i) { return heights[size_t(i + 1) * size_t(side) + size_t(j + 1)]; };
    // The texture repeats once every four cells in each direction.
    Mesh m = gridSurface(cells, cells, [&](float u, float v, Vec3& pos, Vec3& n) {
        // Rounding u and v times cells recovers the grid point's integer indices.
        const int j = int(std::lround(u * float(cells))), i = int(std::lround(v * float(cells)));
        const float hx = height(j + 1, i) - height(j - 1, i);
        const float hz = height(j, i + 1) - height(j, i - 1);
        // Central differences span 2 * step, so (-hx, 2 * step, -hz) is the surface normal scaled
        // by 2 * step. Flat ground gives (0, 2 * step, 0), which points straight up.
        n = normalize({-hx, 2 * step, -hz});
        pos = {coord(j), height(j, i), coord(i)};
    }, float(cells) / 4, float(cells) / 4);
    m.paintAll(low);
    const Color snow = {0.95f, 0.97f, 1.0f, 1};
    for (uint32_t i = 0; i < m.vertexCount(); ++i) {
        // h is the vertex height as a fraction of s.height, which is floored at 1e-3 in case the
        // height is zero. steep is 0 on flat ground and grows as the normal tilts.
        const float h = vertexAt(m, i).y / std::max(1e-3f, s.height);
        const float steep = 1.0f - normalAt(m, i).y;
        Color c = mix(low, high, smooth01(h * 1.6f));
        c = mix(c, scaled(high, 0.55f), smooth01(steep * 2.5f));
        // Snow applies only when s.snow is below 1. It ramps in as h rises past s.snow and fades
        // away on steep slopes.
        if (s.snow < 1.0f) c = mix(c, snow, smooth01((h - s.snow) * 6.0f) * (1.0f - smooth01(steep * 3.0f)));
        m.setColour(i, c);
    }
    orientTriangles(m);
    return m;
}

Mesh makePlane(const Shape& s) {
    // Makes a flat, upward-facing square of side s.size centred on the origin at y = 0, with 1..64
    // cells a side. It is neither coloured nor reoriented here.
    const int cells = std::clamp(s.count, 1, 64);
    return gridSurface(cells, cells, [&](float u, float v, Vec3& pos, Vec3& n) {
        pos = {(u - 0.5f) * s.size, 0, (v - 0.5f) * s.size};
        n = {0, 1, 0};
    });
}

Mesh makeSphere(float radius, int slices, int stacks) {
    Mesh m = gridSurface(std::max(3, stacks), std::max(3, slices), [&](float u, float v, Vec3& pos, Vec3& n) {
        // v runs latitude from -π/2 to π/2 and u runs longitude. The first and last rows collapse
        // to the poles, where the triangles are degenerate and orientTriangles leaves them alone.
        const float lon = u * 2 * PI, lat = (v - 0.5f) * PI;
        n = {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
        pos = n * radius;
    });
    orientTriangles(m);
    return m;
}

Mesh makeBox() {
    Mesh m;
    // Each face gets its own four vertices so the edges stay hard, giving 24 vertices and 6 quads.
    // u is any axis not along the face normal, and w completes the pair. The winding this gives
    // varies by face, and orientTriangles settles it.
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : axes) {
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 w = cross(n, u);
        const Vec3 c = n * 0.5f;
        const uint32_t a = m.addVertex(c - u * 0.5f - w * 0.5f, n, 0, 0);
        m.addVertex(c + u * 0.5f - w * 0.5f, n, 1, 0);
        m.addVertex(c + u * 0.5f + w * 0.5f, n, 1, 1);
        m.addVertex(c - u * 0.5f + w * 0.5f, n, 0, 1);
        m.addQuad(a, a + 1, a + 2, a + 3);
    }
    orientTriangles(m);
    return m;
}

Mesh makeOctahedron() {
    Mesh m;
    const Vec3 v[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Each vertex's normal is its own position, which points outward. orientTriangles checks
    // against these normals and is called before flattenNormals.
    for (const Vec3& p : v) m.addVertex(p, p);
    const uint32_t f[8][3] = {{2, 4, 0}, {2, 0, 5}, {2, 5, 1}, {2, 1, 4}, {3, 0, 4}, {3, 5, 0}, {3, 1, 5}, {3, 4, 1}};
    for (const auto& t : f) m.addTriangle(t[0], t[1], t[2]);
    orientTriangles(m);
    flattenNormals(m);
    return m;
}

Mesh makeCrystal(const Shape& s, Color a, Color b) {
    // g is the golden ratio. The points (0, ±1, ±g) and their cyclic shifts are the twelve
    // vertices of an icosahedron, and the table lists its 20 faces.
    const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const Vec3 v[12] = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                        {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    const int f[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                          {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                          {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    // The generator is seeded from s.seed, so the same shape always gives the same crystal.
    Random rng(uint32_t(s.seed));
    Mesh m;
    m.paintAll(a);
    auto add = [&](Vec3 p) {
        const Vec3 n = normalize(p);
        const uint32_t i = m.addVertex(p, n);
        // Colour follows height: p.y over radius * (1 + amp) maps roughly -1..1 onto 0..1 before
        // smooth01.
        m.setColour(i, mix(a, b, smooth01(0.5f + 0.5f * p.y / (s.radius * (1 + s.amp)))));
        return i;
    };
    // Every face becomes a three-sided pyramid. Its corners are pushed out to s.radius, and a tip
    // sits above the face centre at radius * (1 + amp * a random 0.6..1.4). Vertices are not
    // shared, giving 80 vertices and 60 triangles.
    for (const auto& t : f) {
        const Vec3 p0 = normalize(v[t[0]]) * s.radius, p1 = normalize(v[t[1]]) * s.radius;
        const Vec3 p2 = normalize(v[t[2]]) * s.radius;
        const Vec3 tip = normalize(p0 + p1 + p2) * (s.radius * (1.0f + s.amp * rng.range(0.6f, 1.4f)));
        const uint32_t i0 = add(p0), i1 = add(p1), i2 = add(p2), it = add(tip);
        m.addTriangle(i0, i1, it);
        m.addTriangle(i1, i2, it);
        m.addTriangle(i2, i0, it);
    }
    orientTriangles(m);
    flattenNormals(m);
    return m;
}

Mesh makeDisc(const Shape& s, Color inner, Color outer) {
    const int segs = std::max(8, s.segments);
    // The two radii may come in either order: row 0 is the inner ring at r0 and row 1 the outer
    // ring at r1.
    const float r0 = std::min(s.tube, s.radius), r1 = std::max(s.tube, s.radius);
    Mesh m = gridSurface(1, segs, [&](float u, float v, Vec3& pos, Vec3& n) {
        const float ang = u * 2 * PI;
        pos = Vec3{std::cos(ang), 0, std::sin(ang)} * mixf(r0, r1, v);
        n = {0, 1, 0};
    });
    m.paintAll(inner);
    // Vertices segs + 1 through 2 * segs + 1 form the outer ring. Example: for segs 8, indices 9
    // to 17 take the outer colour.
    for (int j = 0; j <= segs; ++j) m.setColour(uint32_t(segs + 1 + j), outer);
    return m;
}

Mesh makeBeam(const Shape& s, Color c) {
    const int segs = std::max(6, s.sides);
    Mesh m = gridSurface(1, segs, [&](float u, float v, Vec3& pos, Vec3& n) {
        const float ang = u * 2 * PI;
        const Vec3 out = {std::cos(ang), 0, std::sin(ang)};
        // Builds a flared cone hanging down from y = 0, with radius 0.08 * s.radius at the top and
        // s.radius at y = -length. Normals are horizontal and ignore the flare.
        pos = out * (mixf(s.radius * 0.08f, s.radius, v)) + Vec3{0, -v * s.length, 0};
        n = out;
    });
    Color top = c, bottom = c;
    // Alpha falls from 0.55 of c on the top row to 0 on the bottom row, which starts at index segs
    // + 1.
    top.a = c.a * 0.55f;
    bottom.a = 0;
    m.paintAll(top);
    for (int j = 0; j <= segs; ++j) m.setColour(uint32_t(segs + 1 + j), bottom);
    return m;
}

Mesh makeGridLines(const Shape& s) {
    Mesh m;
    m.primitive = GL_LINES;
    const int cells = std::clamp(s.count, 1, 200);
    const float half = s.size * 0.5f;
    // Each step adds one line along z at x = t and one along x at z = t. That makes cells + 1
    // lines each way, with four vertices per step.
    for (int i = 0; i <= cells; ++i) {
        const float t = -half + s.size * float(i) / float(cells);
        const uint32_t a = m.addVertex({t, 0, -half}, {0, 1, 0});
        const uint32_t b = m.addVertex({t, 0, half}, {0, 1, 0});
        const uint32_t c = m.addVertex({-half, 0, t}, {0, 1, 0});
        const uint32_t d = m.addVertex({half, 0, t}, {0, 1, 0});
        m.indices.insert(m.indices.end(), {a, b, c, d});
    }
    // The normals given to addVertex are dropped, along with the texture coordinates, leaving the
    // line mesh without either.
    m.normals.clear();
    m.texCoords.clear();
    return m;
}

}  // namespace zyl
