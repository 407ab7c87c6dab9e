// Everything the script describes: scenes with their objects and emitters, cameras, animation
// regions and the meshes built for them. Built once per parse; nothing here grows per frame.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kinds/Mesh.h"
#include "VecMath.h"

namespace zyl {

struct ModelUse;

constexpr int NAME_CHARS = 31;
constexpr float NOMINAL_FPS = 30.0f;   // 30 frames of a clock make one second of motion

struct Name {
    char text[NAME_CHARS + 1] = {};
    bool empty() const { return text[0] == '\0'; }
    bool is(const char* other) const;   // exact match; false for null or over-long names
    void set(const char* source);       // cut to NAME_CHARS
};

// A thing's animation clock, in frames. `speed` multiplies, `hoop` frames make it loop.
struct Clock {
    double frame = 0;
    float fps = NOMINAL_FPS;
    int speed = 1;
    int hoop = 0;
    float scale = 1;   // a track's speed (zylSetParam "scene:NAME.speed"), times the rest

    // Advances by `seconds` of the owner's time base (negative when the owner loops back).
    void advance(double seconds);
    float seconds() const { return float(frame / NOMINAL_FPS); }
    // Position in the loop, 0..1: one hoop, or one second when there is no hoop.
    float cycle() const;
    float rate() const { return fps / NOMINAL_FPS * float(speed); }
};

enum class Blend { Opaque, Alpha, Add };

enum class TextureId { None = -1, Grid, Stripes, Checker, Sprite, Noise, Count };

struct Material {
    Color color = {1, 1, 1, 1};
    Color color2 = {1, 1, 1, 1};
    Color edges = {0, 0, 0, 0};   // edge lines drawn over the surface when alpha > 0
    float glow = 0;               // share of the colour that shines in the glow pass
    float specular = 0.4f;
    float shininess = 40;
    Blend blend = Blend::Opaque;
    bool lit = true;
    bool fogged = true;           // false for the far sky: stars must not fade into the fog
    TextureId texture = TextureId::None;
    float tileU = 1, tileV = 1;
    float scrollU = 0, scrollV = 0;   // texture turns per second
};

// The kinds of object; each has its row, in this order, in kinds/KindTable.cpp (word, defaults,
// shape reader, build, draw), which a static_assert holds to one row per enumerator.
enum class Kind {
    Knot, Torus, Tunnel, Terrain, Plane, Sphere, Field, Cubes, Box, Tree, Stars, Crystal,
    Helix, Figure, Tiles, Disc, Beam, Grid, Shards, Model, Count
};

// The shape parameters of every kind; each kind reads the few it needs.
struct Shape {
    float radius = 1, tube = 0.3f, length = 20, size = 10, height = 1, amp = 1;
    float spacing = 1, speed = 1, angle = 28, wave = 1, shrink = 0.72f, taper = 0.62f;
    float snow = 0.55f;   // terrain: share of the height above which the peaks are white (1: none)
    int p = 2, q = 3, segments = 96, sides = 12, count = 20, depth = 4, seed = 1;
    char axiom[16] = {};  // tree: the word it starts from ("A" when empty)
    char rule[64] = {};   // tree: what the apex A grows into
};

// What the show's tracks set through zylSetParam over the script's placement: offsets that add
// (position, rotation in degrees), a scale that multiplies. Zero moves, a scale of 1: nothing.
struct Tweak {
    Vec3 move, turn;
    float scale = 1;
};

// One placed copy of a unit mesh for the kinds drawn as many small parts.
struct Instance {
    Vec3 pos;
    float a = 0, b = 0;   // per-instance phase and size
    Color colour;
};

struct Object {
    Name name;
    Kind kind = Kind::Sphere;
    Material mat;
    Shape shape;
    Vec3 pos, rot, spin;          // degrees and degrees per second about x, y, z
    Vec3 scale = {1, 1, 1};
    float bob = 0, bobSpeed = 1;  // up-down float
    float sway = 0, swaySpeed = 0.5f;   // degrees of a slow rock about z
    bool facing = false;          // turned to face the camera before its own rotation
    bool visible = true;
    bool startVisible = true;
    Clock clock;
    int mesh = -1;                // into World::meshes
    int edgeMesh = -1;            // lines drawn over it when the material has edges
    std::vector<Instance> instances;
    std::shared_ptr<ModelUse> model;   // Kind::Model: the file and what this copy shows of it
    Tweak tweak;                  // the tracks' offsets (zylSetParam "obj:NAME.x" ...)
};

struct Particle {
    Vec3 pos, vel;
    float age = 0, life = 1;
    Color tint;
};

enum class EmitShape { Fountain, Burst, Box, Ring };

struct Emitter {
    Name name;
    EmitShape shape = EmitShape::Fountain;
    bool on = true, startOn = true;
    Clock clock;
    Vec3 pos, box = {1, 1, 1}, dir = {0, 1, 0};
    float spread = 0.25f, speed = 4, jitter = 0.3f, gravity = -4, drag = 0.1f;
    float life = 2, rate = 120, size = 0.15f, sizeEnd = 0.05f, radius = 1, glow = 1;
    float scriptRate = -1;        // the script's rate while a track sets it ("emit:NAME.rate"); -1: not set
    int count = 60;               // particles per burst
    bool rainbow = false;
    Color color = {1, 0.8f, 0.4f, 1};
    Color color2 = {1, 0.2f, 0.05f, 1};
    Blend blend = Blend::Add;
    std::vector<Particle> pool;   // fixed at parse time: the live particles of the moment
    int alive = 0;
    float spawnDebt = 0, burstTimer = 0;
    Random rng;                   // its state is the emitter's seed; particles draw from their own
    // The emitter's own time and the spans of it during which it was on: every particle is a
    // function of these, so a run, a jump and a capture show the same particles at a time.
    double time = 0;
    struct OnSpan {
        double from, to;
    };
    static constexpr int ON_SPANS = 4;
    OnSpan spans[ON_SPANS] = {};
    int spanCount = 0;
    bool spanOpen = false;
};

enum class Path { Fixed, Orbit, Dolly, Fly, Walk, File };

struct Camera {
    Name name;
    int scene = -1;               // -1: works in every scene, in that scene's units
    Path path = Path::Orbit;
    Vec3 pos = {0, 2, 8}, target, from, to = {0, 0, 10};
    Vec3 amp = {4, 1, 4}, freq = {0.05f, 0.08f, 0.04f};
    float radius = 8, height = 2, speed = 10, phase = 0, bob = 0, bobSpeed = 0.2f;
    float period = 10, lead = 0.6f, fov = 60, roll = 0, rollSpeed = 0;
    bool hasTarget = false;
    Clock clock;
    int object = -1, fileCamera = -1;   // Path::File: the scene's model object and its camera
    // The tracks' settings (zylSetParam "cam:NAME…"): an offset to the path (eye and target),
    // degrees of roll added, and a field of view in place of the path's (0: the path's).
    Vec3 moveBy;
    float rollBy = 0, fovSet = 0;
};

struct Region {
    Name name;
    int scene = -1;               // -1: acts on the scene selected when enabled
    bool window = false;
    float from = 0, to = 0;       // seconds of the scene clock
    std::vector<Name> show, hide;
};

struct Scene {
    Name name;
    Color background = {0, 0, 0, 1};
    Color horizon = {0, 0, 0, 1};
    bool paintBackground = false;
    Color fog = {0, 0, 0, 1};
    float fogStart = 0, fogEnd = 0;   // fog is on when fogEnd > fogStart
    Vec3 light = {0.4f, 1, 0.5f};
    Color lightColour = {1, 1, 1, 1};
    float ambient = 0.25f;
    Vec3 center;
    float radius = 6;
    float nearPlane = 0.1f, farPlane = 400;
    bool mirror = false;          // emitters also shine upside down in a still water plane
    float mirrorHeight = 0;
    Clock clock;
    bool looping = false;
    float loopFrom = 0, loopTo = 0;
    int loopRegion = -1;
    std::vector<Object> objects;
    std::vector<Emitter> emitters;
};

struct World {
    std::vector<Scene> scenes;
    std::vector<Camera> cameras;
    std::vector<Region> regions;
    std::vector<Mesh> meshes;
    // Unit meshes of the many-part kinds.
    int unitCube = -1, unitSphere = -1, unitOctahedron = -1;
    // Objects of one kind, shape and colours share their meshes (surface, edge lines).
    std::unordered_map<std::string, std::pair<int, int>> sharedMeshes;
    size_t geometrySpent = 0;     // vertices and parts made for objects, against the read's budget
    int geometryRefused = 0;      // objects skipped once the budget was spent
    int geometryRefusedLine = 0;  // the script line of the first of them
    size_t particlesSpent = 0;    // particles of every emitter's pool

    int findScene(const char* name) const;
    bool hasCamera(const char* name) const;
    bool hasRegion(const char* name) const;
    bool hasEmitter(const char* name) const;
    bool hasObject(const char* name) const;
    // Camera of that name for a scene: the scene's own first, then one for every scene; -1 if none.
    int cameraFor(const char* name, int scene) const;
    int firstCameraOf(int scene) const;
};

}  // namespace zyl
