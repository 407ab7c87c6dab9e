// modelgen: writes the show's authored 3D scene as glTF 2.0, from code (as musicgen writes the
// tune), so the repository holds no third-party models.
//
//   modelgen out/vuelo.gltf      (also writes out/vuelo_suelo.jpg, the floor's picture)
//   modelgen --dense out/d.gltf  a textured landscape of 131072 triangles, for the benchmark
//   modelgen --dense --morph out/m.gltf  the same whose hills swell and sink (a morph target)
//
// The scene: a tiled floor, four columns, a turning and bobbing core "giro" with a moon "luna"
// on an arm, an orange point light "farol", a sun "sol", the keyed camera flight "vuelo" (16 s,
// one loop round the core) and a still camera "Camera01". The animation loops every 16 s.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "GltfWriter.h"
#include "common/CommandLine.h"
#include "common/JpegWriter.h"

using namespace modelgen;

namespace {

constexpr float PI = 3.14159265f;
constexpr float LOOP_SECONDS = 16;
const V3 CORE = {0, 2.2f, 0};

V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 unit(V3 a) {
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / l, a.y / l, a.z / l};
}

Q4 aboutY(float radians) { return {0, std::sin(radians / 2), 0, std::cos(radians / 2)}; }

// The turn of a camera (looking down -z, up +y) at `eye` looking at `target`.
Q4 lookAt(V3 eye, V3 target) {
    const V3 back = unit(sub(eye, target));
    const V3 right = unit(cross({0, 1, 0}, back));
    const V3 up = cross(back, right);
    const float m00 = right.x, m11 = up.y, m22 = back.z;
    const float trace = m00 + m11 + m22;
    Q4 q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(up.z - back.y) / s, (back.x - right.z) / s, (right.y - up.x) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {s / 4, (up.x + right.y) / s, (back.x + right.z) / s, (up.z - back.y) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(up.x + right.y) / s, s / 4, (back.y + up.z) / s, (back.x - right.z) / s};
    } else {
        const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(back.x + right.z) / s, (back.y + up.z) / s, s / 4, (right.y - up.x) / s};
    }
    return q;
}

// A cube of side 1 round the origin, one texture square a face.
MeshData cube() {
    MeshData m;
    const V3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const V3& n : normals) {
        const V3 u = std::fabs(n.y) > 0.5f ? V3{1, 0, 0} : V3{0, 1, 0};
        const V3 v = cross(n, u);
        const auto base = (unsigned short)m.positions.size();
        for (int k = 0; k < 4; ++k) {
            const float a = (k == 1 || k == 2) ? 0.5f : -0.5f, b = k >= 2 ? 0.5f : -0.5f;
            m.positions.push_back({n.x * 0.5f + u.x * a + v.x * b, n.y * 0.5f + u.y * a + v.y * b, n.z * 0.5f + u.z * a + v.z * b});
            m.normals.push_back(n);
            m.uvs.push_back(a + 0.5f);
            m.uvs.push_back(b + 0.5f);
        }
        // u x v = n: (0,1,2) turns counter-clockwise seen from outside.
        for (unsigned short i : {0, 1, 2, 0, 2, 3}) m.indices.push_back((unsigned short)(base + i));
    }
    return m;
}

MeshData floor(float half, float tiles) {
    MeshData m;
    const float corners[4][2] = {{-half, half}, {half, half}, {half, -half}, {-half, -half}};
    for (const auto& c : corners) {
        m.positions.push_back({c[0], 0, c[1]});
        m.normals.push_back({0, 1, 0});
        m.uvs.push_back((c[0] / half * 0.5f + 0.5f) * tiles);
        m.uvs.push_back((c[1] / half * 0.5f + 0.5f) * tiles);
    }
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// Warm stone tiles with dark grout, 128 pixels square.
bool writeFloorPicture(const std::string& path) {
    constexpr int SIZE = 128;
    std::vector<unsigned char> rgb(SIZE * SIZE * 3);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const bool grout = x % 64 < 3 || y % 64 < 3;
            const bool dark = (x / 64 + y / 64) % 2 == 1;
            const float grain = 0.9f + 0.1f * std::sin(float(x * 7 + y * 13) * 0.37f) * std::sin(float(y * 5 - x * 3) * 0.21f);
            const float r = grout ? 0.12f : (dark ? 0.45f : 0.78f) * grain;
            unsigned char* p = &rgb[size_t(y * SIZE + x) * 3];
            p[0] = (unsigned char)(r * 255);
            p[1] = (unsigned char)(r * 0.86f * 255);
            p[2] = (unsigned char)(r * 0.72f * 255);
        }
    return writeJpegRgb(path.c_str(), SIZE, SIZE, rgb.data(), 92);
}

SceneData buildScene(const std::string& picture) {
    SceneData s;
    s.pictures = {picture};
    s.materials = {
        {"suelo", {1, 1, 1, 1}, {0, 0, 0}, 0, 0.9f, 0},
        {"nucleo", {0.95f, 0.45f, 0.15f, 1}, {0.55f, 0.2f, 0.05f}, 0.6f, 0.3f, -1},
        {"luna", {0.35f, 0.6f, 1, 1}, {0.1f, 0.3f, 0.7f}, 0.2f, 0.4f, -1},
        {"piedra", {0.55f, 0.52f, 0.6f, 1}, {0, 0, 0}, 0, 0.7f, -1},
    };
    s.meshes = {floor(12, 6), cube(), cube(), cube()};
    s.meshMaterial = {0, 1, 2, 3};
    s.cameras = {{0.85f, 0.1f, 200}, {0.75f, 0.1f, 200}};
    s.lights = {{"point", {1, 0.6f, 0.25f}, 12}, {"directional", {0.8f, 0.85f, 1}, 1}};
    auto node = [&](const char* name, int mesh, V3 at, V3 scale = {1, 1, 1}) {
        NodeData n;
        n.name = name;
        n.mesh = mesh;
        n.translation = at;
        n.scale = scale;
        s.nodes.push_back(n);
        return int(s.nodes.size()) - 1;
    };
    s.roots.push_back(node("suelo", 0, {}));
    const int core = node("giro", 1, CORE, {1.8f, 1.8f, 1.8f});
    s.roots.push_back(core);
    const int arm = node("luna", 2, {1.5f, 0.25f, 0}, {0.3f, 0.3f, 0.3f});
    s.nodes[size_t(core)].children.push_back(arm);
    const char* columns[4] = {"columna1", "columna2", "columna3", "columna4"};
    for (int i = 0; i < 4; ++i)
        s.roots.push_back(node(columns[i], 3, {i % 2 ? 5.0f : -5.0f, 2, i / 2 ? 5.0f : -5.0f}, {0.8f, 4, 0.8f}));
    const int lamp = node("farol", -1, {0, 3.2f, 0});
    s.nodes[size_t(lamp)].light = 0;
    s.roots.push_back(lamp);
    const int sun = node("sol", -1, {0, 10, 0});
    s.nodes[size_t(sun)].light = 1;
    s.nodes[size_t(sun)].rotation = {-0.5f, 0, 0, 0.8660254f};   // shining down at 60 degrees
    s.roots.push_back(sun);
    const int flight = node("vuelo", -1, {0, 3, 9});
    s.nodes[size_t(flight)].camera = 0;
    s.roots.push_back(flight);
    const int still = node("Camera01", -1, {0, 5.5f, 11});
    s.nodes[size_t(still)].camera = 1;
    s.nodes[size_t(still)].rotation = lookAt({0, 5.5f, 11}, CORE);
    s.roots.push_back(still);

    s.animationName = "vuelo";
    TrackData spin, fly;
    spin.node = core;
    fly.node = flight;
    constexpr int KEYS = 33;
    for (int k = 0; k < KEYS; ++k) {
        const float t = LOOP_SECONDS * float(k) / float(KEYS - 1), a = 2 * PI * t / LOOP_SECONDS;
        spin.times.push_back(t);
        spin.rotations.push_back(aboutY(2 * a));   // two turns a loop
        spin.translations.push_back({CORE.x, CORE.y + 0.5f * std::sin(4 * a), CORE.z});
        // Round the core at a changing height and distance, always looking at it.
        const V3 eye = {std::sin(a) * (8 - 2.5f * std::sin(2 * a)), 2.2f + 1.8f * std::sin(a + 0.7f),
                        std::cos(a) * (8 - 2.5f * std::sin(2 * a))};
        fly.times.push_back(t);
        fly.translations.push_back(eye);
        fly.rotations.push_back(lookAt(eye, CORE));
    }
    s.tracks = {spin, fly};
    return s;
}

// Four tiles of 128 x 128 rolling quads (16-bit indices hold one tile each); with `morph`, each
// with a target that doubles its hills, weighed 0, 1, 0 over 4 s.
SceneData buildDense(const std::string& picture, bool morph) {
    SceneData s;
    s.pictures = {picture};
    s.materials = {{"tierra", {1, 1, 1, 1}, {0, 0, 0}, 0, 0.9f, 0}};
    constexpr int QUADS = 128;
    constexpr float SIDE = 20;
    for (int tile = 0; tile < 4; ++tile) {
        MeshData m;
        const float x0 = float(tile % 2) * SIDE - SIDE, z0 = float(tile / 2) * SIDE - SIDE;
        for (int j = 0; j <= QUADS; ++j)
            for (int i = 0; i <= QUADS; ++i) {
                const float x = x0 + SIDE * float(i) / QUADS, z = z0 + SIDE * float(j) / QUADS;
                const float y = 0.8f * std::sin(x * 0.7f) * std::cos(z * 0.5f);
                const V3 n = unit({-0.56f * std::cos(x * 0.7f) * std::cos(z * 0.5f), 1, 0.4f * std::sin(x * 0.7f) * std::sin(z * 0.5f)});
                m.positions.push_back({x, y, z});
                m.normals.push_back(n);
                m.uvs.push_back(x * 0.25f);
                m.uvs.push_back(z * 0.25f);
            }
        for (int j = 0; j < QUADS; ++j)
            for (int i = 0; i < QUADS; ++i) {
                const auto a = (unsigned short)(j * (QUADS + 1) + i), b = (unsigned short)(a + 1);
                const auto c = (unsigned short)(a + QUADS + 1), d = (unsigned short)(c + 1);
                for (unsigned short k : {a, c, b, b, c, d}) m.indices.push_back(k);
            }
        if (morph) {
            m.targets.emplace_back();
            for (const V3& p : m.positions) m.targets.back().push_back({0, p.y, 0});
            TrackData t;
            t.node = tile;
            t.times = {0, 2, 4};
            t.weights = {0, 1, 0};
            s.tracks.push_back(t);
            s.animationName = "oleaje";
        }
        s.meshes.push_back(std::move(m));
        s.meshMaterial.push_back(0);
        NodeData n;
        n.name = "tierra" + std::to_string(tile + 1);
        n.mesh = tile;
        s.nodes.push_back(n);
        s.roots.push_back(tile);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the show's authored 3D scene as glTF 2.0 (out.gltf, its .bin and its floor picture).",
                 "modelgen"};
    bool dense = false, morph = false;
    std::string out;
    app.add_flag("--dense", dense, "A 131,072-triangle textured landscape instead (for the benchmark)");
    app.add_flag("--morph", morph, "With --dense: the landscape's hills swell and sink (a morph target)");
    app.add_option("out", out, "The .gltf file to write")->required();
    int status = 0;
    if (!parseCommandLine(app, argc, argv, status)) return status;
    const size_t slash = out.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : out.substr(0, slash + 1);
    std::string stem = out.substr(folder.size());
    stem = stem.substr(0, stem.find_last_of('.'));
    const std::string picture = stem + "_suelo.jpg";
    if (!writeFloorPicture(folder + picture) || !writeGltf(out, dense ? buildDense(picture, morph) : buildScene(picture))) {
        std::fprintf(stderr, "modelgen: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
