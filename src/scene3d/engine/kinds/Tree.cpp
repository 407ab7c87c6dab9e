// The L-system tree: grow the word, then walk it with a 3D turtle that lays tapered branches and
// leaf clusters into one vertex-coloured mesh.
#include <cstdio>
#include <cstring>
#include <string>

#include "kinds/Shapes.h"

namespace zyl {

namespace {

// grow stops before any step whose word would exceed this many symbols.
constexpr size_t WORD_LIMIT = 6000;   // symbols: keeps the tree within a few thousand triangles
// Pushes past this depth are not saved, though '[' still shrinks the turtle, so the matching ']'
// restores an older saved state.
constexpr int STACK_LIMIT = 64;
// A branch followed by three apexes, each pitched down by & and separated by rolls of 2.4 radians.
const char* const DEFAULT_RULE = "F[&A]/[&A]/[&A]";

// Holds the turtle's position and an orthonormal frame with up = heading × left, starting out
// pointing along +y. length and radius apply to the next branch.
struct Turtle {
    Vec3 pos;
    Vec3 heading = {0, 1, 0}, left = {-1, 0, 0}, up = {0, 0, 1};
    float length = 1, radius = 0.1f;
};

// Rodrigues' rotation of v by angle about a unit-length axis.
Vec3 rotateAbout(Vec3 v, Vec3 axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + cross(axis, v) * s + axis * (dot(axis, v) * (1 - c));
}

// Each step rewrites every A into the rule and copies all other symbols. With the default rule (15
// symbols, three A's) and axiom A, lengths go 1, 15, 57, 183, 561, 1695, 5097. The next would be
// 15303, past the limit, so a depth of 7 or more stops after six steps at 5097 symbols.
std::string grow(const char* axiom, const char* rule, int depth) {
    std::string word = axiom;
    for (int i = 0; i < depth; ++i) {
        std::string next;
        for (char ch : word) {
            if (ch == 'A') next += rule;
            else next += ch;
        }
        if (next.size() > WORD_LIMIT) {
            std::fprintf(stderr, "zylEngineFW: tree stops growing at %d of %d steps (too many branches)\n", i, depth);
            break;
        }
        word.swap(next);
    }
    return word;
}

// Makes two rings of sides vertices, one at the turtle and one at the tip, joined by quads, with
// the base ring shaded to 0.8. Normals lie across the heading, built from left and up. The modulo
// wraps the last quad back to the first vertex, so no seam vertices are duplicated, and the ends
// stay open.
void addBranch(Mesh& m, const Turtle& t, float tipRadius, int sides, Color bark) {
    const Vec3 tip = t.pos + t.heading * t.length;
    const uint32_t base = m.vertexCount();
    for (int ring = 0; ring < 2; ++ring) {
        const Vec3 c = ring == 0 ? t.pos : tip;
        const float r = ring == 0 ? t.radius : tipRadius;
        const Color shade = scaled(bark, ring == 0 ? 0.8f : 1.0f);
        for (int k = 0; k < sides; ++k) {
            const float a = float(k) / float(sides) * 2 * PI;
            const Vec3 n = t.left * std::cos(a) + t.up * std::sin(a);
            m.setColour(m.addVertex(c + n * r, n), shade);
        }
    }
    for (int k = 0; k < sides; ++k) {
        const uint32_t k1 = uint32_t((k + 1) % sides);
        m.addQuad(base + uint32_t(k), base + k1, base + uint32_t(sides) + k1, base + uint32_t(sides + k));
    }
}

// A cluster of small petals around a twig's tip.
void addLeaves(Mesh& m, const Turtle& t, float size, Color leaves, Random& rng) {
    // Adds five diamond petals of four vertices each, placed at random points within 1.6 * size
    // and facing random directions. The reference axis switches to x when n is near y, so the
    // cross product cannot vanish. Each petal's red rises and blue falls by the same random
    // amount, green shifts by half, and its first corner is brightened.
    for (int k = 0; k < 5; ++k) {
        const Vec3 centre = t.pos + rng.inBall() * (size * 1.6f);
        const Vec3 n = rng.onSphere();
        const Vec3 a = normalize(cross(n, std::fabs(n.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}));
        const Vec3 b = cross(n, a);
        const float tint = rng.range(-0.12f, 0.12f);
        Color c = {clampf(leaves.r + tint, 0, 1), clampf(leaves.g + tint * 0.5f, 0, 1), clampf(leaves.b - tint, 0, 1), leaves.a};
        const uint32_t i0 = m.addVertex(centre + a * size, n);
        const uint32_t i1 = m.addVertex(centre + b * size, n);
        const uint32_t i2 = m.addVertex(centre - a * size, n);
        const uint32_t i3 = m.addVertex(centre - b * size, n);
        for (uint32_t i = i0; i <= i3; ++i) m.setColour(i, scaled(c, i == i0 ? 1.15f : 1.0f));
        m.addQuad(i0, i1, i2, i3);
    }
}

}  // namespace

Mesh makeTree(const Shape& s, Color bark, Color leaves) {
    // An empty rule or axiom (first character NUL) falls back to the defaults.
    const char* rule = s.rule[0] ? s.rule : DEFAULT_RULE;
    const std::string word = grow(s.axiom[0] ? s.axiom : "A", rule, s.depth);
    const float angle = s.angle * DEG;
    const int sides = std::max(3, std::min(s.sides, 8));
    Random rng(uint32_t(s.seed));
    Mesh m;
    m.paintAll(bark);
    Turtle stack[STACK_LIMIT];
    int top = 0;
    Turtle t;
    t.length = s.length;
    t.radius = s.radius;
    // A last apex that never grew turns into leaves, as does an explicit L.
    for (char ch : word) {
        // A jitter is drawn for every symbol, whether used or not, so the random stream, and with
        // it leaf placement, depends on the whole word.
        const float jitter = rng.range(0.75f, 1.25f);
        switch (ch) {
            case 'F': {
                // Example: radius 0.1 and taper 0.6 give a tip of 0.08, which becomes the next
                // branch's base radius.
                const float tip = t.radius * (0.5f + 0.5f * s.taper);
                addBranch(m, t, tip, sides, bark);
                t.pos = t.pos + t.heading * t.length;
                // Branches bend slightly towards the light as they grow.
                t.heading = normalize(t.heading + Vec3{0, 0.08f, 0});
                // Left and up are re-derived from the bent heading to keep the frame orthonormal.
                // The old left is handed to normalize for the case where the cross product
                // vanishes.
                t.left = normalize(cross(t.up, t.heading), t.left);
                t.up = cross(t.heading, t.left);
                t.radius = tip;
                break;
            }
            case 'f': t.pos = t.pos + t.heading * t.length; break;
            case '+': case '-': {
                const float a = (ch == '+' ? angle : -angle) * jitter;
                t.heading = rotateAbout(t.heading, t.up, a);
                t.left = rotateAbout(t.left, t.up, a);
                break;
            }
            case '&': case '^': {
                const float a = (ch == '&' ? angle : -angle) * jitter;
                t.heading = rotateAbout(t.heading, t.left, a);
                t.up = rotateAbout(t.up, t.left, a);
                break;
            }
            case '/': case '\\': {
                const float a = (ch == '/' ? 2.4f : -2.4f) * jitter;   // near the golden angle
                t.left = rotateAbout(t.left, t.heading, a);
                t.up = rotateAbout(t.up, t.heading, a);
                break;
            }
            case '[':
                // Saves the state, then shortens and thins the branch that follows; ']' brings
                // back the saved length and radius.
                if (top < STACK_LIMIT) stack[top++] = t;
                t.length *= s.shrink * jitter;
                t.radius *= s.taper;
                break;
            case ']':
                if (top > 0) t = stack[--top];
                break;
            case 'A': case 'L': addLeaves(m, t, s.size, leaves, rng); break;
            default: break;
        }
    }
    // Sets the winding of branch quads and petals to match their normals.
    orientTriangles(m);
    return m;
}

}  // namespace zyl
