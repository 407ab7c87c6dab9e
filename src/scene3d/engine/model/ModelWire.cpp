/*
 * Turns an imported model, or the importer's refusal, into one byte string and reads such a string
 * back in the engine. Writer appends each value's bytes as they sit in memory, and Reader copies
 * them back in the same order, checks each read against the bytes left and keeps the first reason
 * for failing. An answer is a header, then either an error text or the model's parts in a fixed
 * order, then a closing marker. decodeAnswer checks each index against the parts already read and
 * gives textures to the cache only once the whole answer has passed.
 */
#include "model/ModelWire.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "model/ModelCache.h"
#include "model/ModelLimits.h"

namespace zyl {

namespace {

constexpr char MAGIC[4] = {'Z', 'Y', 'L', 'M'};
constexpr char TRAILER[4] = {'E', 'N', 'D', '!'};
constexpr uint32_t VERSION = 2;   // 2: cameras' targets and roll keys
// The writer cuts a longer text to this many bytes; the reader refuses a stated length above it.
constexpr uint32_t TEXT_MAX = 4096;   // a note, an error, a key
// header drops the notes past this count, and decodeAnswer refuses an answer that states more.
constexpr uint32_t NOTES_MAX = 256;
// decodeAnswer refuses any kind above ANSWER_FAILURE.
enum : uint8_t { ANSWER_MODEL = 0, ANSWER_FAILURE = 1 };

// ---- writing (the importer) ----------------------------------------------------------------

class Writer {
public:
    // The value's bytes go in as they are in memory, with no change of byte order; Reader::get
    // copies them back the same way.
    template <typename T>
    void put(T v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    template <typename T>
    void array(const std::vector<T>& v) {
        put(uint32_t(v.size()));
        raw(v.data(), v.size() * sizeof(T));
    }
    void raw(const void* p, size_t n) {
        if (n) bytes_.append(static_cast<const char*>(p), n);
    }
    void text(const std::string& s) {
        const size_t n = std::min<size_t>(s.size(), TEXT_MAX);
        put(uint32_t(n));
        raw(s.data(), n);
    }
    void vec(Vec3 v) { put(v.x), put(v.y), put(v.z); }
    void colour(Color c) { put(c.r), put(c.g), put(c.b), put(c.a); }
    void quat(Quat q) { put(q.x), put(q.y), put(q.z), put(q.w); }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

// Marker, version, kind, a note count and the notes; decodeAnswer reads these in the same order
// before anything else.
void header(Writer& w, uint8_t kind, const std::vector<std::string>& notes) {
    w.raw(MAGIC, 4);
    w.put(VERSION);
    w.put(kind);
    const size_t n = std::min<size_t>(notes.size(), NOTES_MAX);
    w.put(uint32_t(n));
    for (size_t i = 0; i < n; ++i) w.text(notes[i]);
}

void putTrack(Writer& w, const NodeTrack& t) {
    w.array(t.positionTimes), w.array(t.positions);
    w.array(t.rotationTimes), w.array(t.rotations);
    w.array(t.scaleTimes), w.array(t.scales);
    // The three step flags packed as bits 1, 2 and 4; readTracks unpacks them with the same masks.
    w.put(uint8_t((t.positionStep ? 1 : 0) | (t.rotationStep ? 2 : 0) | (t.scaleStep ? 4 : 0)));
}

// ---- reading (the engine) ------------------------------------------------------------------

// A cursor over the answer: every read is checked against the bytes left; the first failure
// sticks and says where.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}

    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    // Only the first reason is kept; later failures change nothing. It returns false so a caller
    // can write `return r.fail(...)`.
    bool fail(const std::string& why) {
        if (why_.empty()) why_ = why;
        return false;
    }
    size_t left() const { return size_t(end_ - at_); }

    template <typename T>
    T get() {
        T v{};
        if (!ok()) return v;
        if (left() < sizeof v) {
            fail("it ends early");
            return v;
        }
        std::memcpy(&v, at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    bool raw(void* out, size_t n) {
        if (!ok()) return false;
        if (n == 0) return true;   // `out` may be an empty vector's null
        if (left() < n) return fail("it ends early");
        std::memcpy(out, at_, n);
        at_ += n;
        return true;
    }
    // A count of elements of `elementBytes` each: no more than the bytes left could hold, nor
    // than `most`.
    uint32_t count(size_t elementBytes, size_t most, const char* what) {
        const uint32_t n = get<uint32_t>();
        if (!ok()) return 0;
        if (n > most) {
            fail(std::string("it has more ") + what + " than a model may (" + std::to_string(n) + ")");
            return 0;
        }
        if (elementBytes > 0 && size_t(n) > left() / elementBytes) {
            fail(std::string("it states more ") + what + " than it holds");
            return 0;
        }
        return n;
    }
    template <typename T>
    bool array(std::vector<T>& v, size_t most, const char* what) {
        const uint32_t n = count(sizeof(T), most, what);
        if (!ok()) return false;
        // The count has already been held to what the bytes left could fill, so this resize stays
        // within the answer's size.
        v.resize(n);
        return raw(v.data(), size_t(n) * sizeof(T));
    }
    std::string text() {
        // On failure the count is 0 and the text comes back empty.
        const uint32_t n = count(1, TEXT_MAX, "characters in a text");
        std::string s(n, '\0');
        raw(s.data(), n);
        return s;
    }
    // A braced list is evaluated left to right, so x, y and z are read in the order the writer put
    // them.
    Vec3 vec() { return {get<float>(), get<float>(), get<float>()}; }
    Color colour() { return {get<float>(), get<float>(), get<float>(), get<float>()}; }
    Quat quat() { return {get<float>(), get<float>(), get<float>(), get<float>()}; }

private:
    const uint8_t* at_;
    const uint8_t* end_;
    std::string why_;
};

// Finite and non-decreasing; equal times pass, and keyAt holds the earlier key across them. An
// empty list passes.
bool sorted(const std::vector<float>& times) {
    for (size_t i = 0; i < times.size(); ++i)
        if (!std::isfinite(times[i]) || (i > 0 && times[i] < times[i - 1])) return false;
    return true;
}

bool inRange(int index, size_t size) { return index >= 0 && size_t(index) < size; }
bool noneOrInRange(int index, size_t size) { return index == -1 || inRange(index, size); }

// Held until the whole answer has passed, then handed to the cache in decodeAnswer.
struct PendingTexture {
    std::string key;
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// Everything below reads one part of the model; each returns false (with the reader's reason)
// at the first thing that is not sound.
bool readTextures(Reader& r, std::vector<PendingTexture>& out) {
    // 12 bytes is the least one texture takes: a text length, a width and a height of four bytes
    // each.
    const uint32_t n = r.count(12, TEXTURES_MAX, "textures");
    out.resize(n);
    for (PendingTexture& t : out) {
        t.key = r.text();
        const uint32_t w = r.get<uint32_t>(), h = r.get<uint32_t>();
        if (!r.ok()) return false;
        if (w < 1 || h < 1 || w > uint32_t(TEXTURE_SIDE_MAX) || h > uint32_t(TEXTURE_SIDE_MAX))
            return r.fail("a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
        const size_t bytes = size_t(w) * h * 4;
        // At most 8192 x 8192 x 4 bytes, compared with the bytes left before the pixel buffer is
        // allocated.
        if (bytes > r.left()) return r.fail("a picture states more pixels than it holds");
        t.width = int(w), t.height = int(h);
        t.rgba.resize(bytes);
        r.raw(t.rgba.data(), bytes);
    }
    return r.ok();
}

bool readMaterials(Reader& r, size_t textures, Model& m, std::vector<int>& textureOf) {
    // 51 bytes is the least one material takes: two colours of 16 bytes, four 4-byte values and
    // three single bytes. At least one material is required.
    const uint32_t n = r.count(51, MATERIALS_MAX, "materials");
    if (r.ok() && n == 0) return r.fail("it has no material");
    m.materials.resize(n);
    textureOf.resize(n);
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        ModelMaterial& mat = m.materials[i];
        mat.base = r.colour();
        mat.emissive = r.colour();
        mat.specular = r.get<float>();
        mat.shininess = r.get<float>();
        const uint8_t alpha = r.get<uint8_t>();
        mat.cutoff = r.get<float>();
        mat.doubleSided = r.get<uint8_t>() != 0;
        mat.lit = r.get<uint8_t>() != 0;
        // An index into the textures just read, or -1 for none; decodeAnswer swaps it for the
        // cached texture later.
        textureOf[i] = r.get<int32_t>();
        if (!r.ok()) return false;
        // Any alpha byte above Blend is refused before it is cast to the enum.
        if (alpha > uint8_t(AlphaMode::Blend)) return r.fail("a material of an unknown alpha mode");
        mat.alpha = AlphaMode(alpha);
        if (!noneOrInRange(textureOf[i], textures)) return r.fail("a material names no texture of the model");
    }
    return r.ok();
}

bool readNodes(Reader& r, Model& m) {
    const uint32_t n = r.count(60, NODES_MAX, "nodes");
    if (r.ok() && n == 0) return r.fail("it has no node");
    m.nodes.resize(n);
    std::vector<int> depth(n, 0);
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        ModelNode& node = m.nodes[i];
        node.name.set(r.text().c_str());
        node.parent = r.get<int32_t>();
        node.translation = r.vec();
        node.scale = r.vec();
        node.rotation = r.quat();
        r.array(node.meshes, MESHES_MAX, "meshes in a node");
        node.track = r.get<int32_t>();
        node.morphTrack = r.get<int32_t>();
        r.array(node.stillWeights, TARGETS_MAX, "morph weights");
        if (!r.ok()) return false;
        // Parents come first: no loops, and a pose is made in one pass.
        if (!(i == 0 ? node.parent == -1 : inRange(node.parent, i))) return r.fail("a node's parent does not come before it");
        // A chain 0 <- 1 <- 2 gives depths 0, 1 and 2; the first node deeper than DEPTH_MAX fails
        // the answer.
        depth[i] = node.parent < 0 ? 0 : depth[size_t(node.parent)] + 1;
        if (depth[i] > DEPTH_MAX) return r.fail("its nodes nest deeper than 256");
    }
    return r.ok();
}

bool readBones(Reader& r, ModelMesh& mesh, size_t nodes) {
    // 76 bytes is the least one bone takes: a node index, a 16-float offset matrix and two counts.
    const uint32_t n = r.count(76, BONES_MAX, "bones");
    mesh.bones.resize(n);
    for (Bone& b : mesh.bones) {
        b.node = r.get<int32_t>();
        for (float& f : b.offset.m) f = r.get<float>();
        r.array(b.vertices, VERTICES_MAX, "weighted vertices");
        r.array(b.weights, VERTICES_MAX, "weights");
        if (!r.ok()) return false;
        if (!inRange(b.node, nodes)) return r.fail("a bone is no node of the model");
        if (b.weights.size() != b.vertices.size()) return r.fail("a bone has not one weight a vertex");
        // The vertex count is set by readMeshes before this runs, so every weighted vertex can be
        // checked here.
        for (uint32_t v : b.vertices)
            if (v >= mesh.vertexCount) return r.fail("a bone pulls a vertex the mesh does not have");
    }
    if (n > 0) {
        // Flags the vertices any bone pulls; skinMesh zeroes just these before it adds the bones'
        // shares.
        mesh.weighted.assign(mesh.vertexCount, 0);
        for (const Bone& b : mesh.bones)
            for (uint32_t v : b.vertices) mesh.weighted[v] = 1;
        mesh.skinned = mesh.vertices;
    }
    return r.ok();
}

bool readMeshes(Reader& r, Model& m) {
    // 32 bytes is the least one mesh takes: eight four-byte fields before any vertex.
    const uint32_t n = r.count(32, MESHES_MAX, "meshes");
    m.meshes.resize(n);
    size_t vertices = 0, targetVertices = 0;
    for (ModelMesh& mesh : m.meshes) {
        mesh.material = r.get<int32_t>();
        mesh.node = r.get<int32_t>();
        r.array(mesh.vertices, VERTICES_MAX * 8, "vertex values");
        r.array(mesh.indices, TRIANGLES_MAX * 3, "indices");
        if (!r.ok()) return false;
        if (!inRange(mesh.material, m.materials.size())) return r.fail("a mesh names no material of the model");
        if (!noneOrInRange(mesh.node, m.nodes.size())) return r.fail("a mesh names no node of the model");
        if (mesh.vertices.size() % 8 != 0 || mesh.indices.size() % 3 != 0) return r.fail("a mesh of broken vertices or triangles");
        mesh.vertexCount = uint32_t(mesh.vertices.size() / 8);
        mesh.indexCount = uint32_t(mesh.indices.size());
        // Running totals across all meshes, so the caps hold for the whole model and not one mesh.
        vertices += mesh.vertexCount;
        m.triangles += mesh.indexCount / 3;
        if (vertices > VERTICES_MAX || m.triangles > TRIANGLES_MAX) return r.fail("it has more vertices or triangles than a model may");
        for (uint32_t i : mesh.indices)
            if (i >= mesh.vertexCount) return r.fail("a triangle names a vertex the mesh does not have");
        if (!readBones(r, mesh, m.nodes.size())) return false;
        // Only TARGETS_MAX bounds this count, since no elements follow it directly.
        mesh.targetCount = r.count(0, TARGETS_MAX, "morph targets");
        r.array(mesh.targetDeltas, TARGET_VERTICES_MAX * 6, "morph moves");
        r.array(mesh.defaultWeights, TARGETS_MAX, "morph weights");
        if (!r.ok()) return false;
        targetVertices += size_t(mesh.targetCount) * mesh.vertexCount;
        if (targetVertices > TARGET_VERTICES_MAX) return r.fail("its morph targets move more vertices than a model may");
        // Each target moves every vertex by six floats: 2 targets on 100 vertices need 1200 moves
        // and 2 default weights.
        if (mesh.targetDeltas.size() != size_t(mesh.targetCount) * mesh.vertexCount * 6 ||
            mesh.defaultWeights.size() != mesh.targetCount)
            return r.fail("a mesh's morph targets are not the size of the mesh");
        if (mesh.targetCount > 0) {
            mesh.morphed = mesh.vertices;
            // NaN never equals a weight, so morphMesh's first call always blends.
            mesh.blendedWeights.assign(mesh.targetCount, std::nanf(""));
        }
    }
    return r.ok();
}

bool readTracks(Reader& r, Model& m, size_t& keys) {
    // 25 bytes is the least one track takes: six counts and the step byte.
    const uint32_t n = r.count(25, NODES_MAX, "tracks");
    m.tracks.resize(n);
    for (NodeTrack& t : m.tracks) {
        r.array(t.positionTimes, KEYS_MAX, "keys"), r.array(t.positions, KEYS_MAX, "keys");
        r.array(t.rotationTimes, KEYS_MAX, "keys"), r.array(t.rotations, KEYS_MAX, "keys");
        r.array(t.scaleTimes, KEYS_MAX, "keys"), r.array(t.scales, KEYS_MAX, "keys");
        const uint8_t steps = r.get<uint8_t>();
        if (!r.ok()) return false;
        t.positionStep = steps & 1, t.rotationStep = steps & 2, t.scaleStep = steps & 4;
        if (t.positionTimes.size() != t.positions.size() || t.rotationTimes.size() != t.rotations.size() ||
            t.scaleTimes.size() != t.scales.size())
            return r.fail("a track has not one value a key");
        if (!sorted(t.positionTimes) || !sorted(t.rotationTimes) || !sorted(t.scaleTimes)) return r.fail("a track's keys are not in order");
        // `keys` is one total shared by node tracks, morph tracks and cameras, so KEYS_MAX bounds
        // the whole model.
        keys += t.positionTimes.size() + t.rotationTimes.size() + t.scaleTimes.size();
        if (keys > KEYS_MAX) return r.fail("it has more animation keys than a model may");
    }
    return r.ok();
}

bool readMorphTracks(Reader& r, Model& m, size_t& keys) {
    // 17 bytes is the least one morph track takes: node, target count, step byte and two counts.
    const uint32_t n = r.count(17, NODES_MAX, "morph tracks");
    m.morphTracks.resize(n);
    for (MorphTrack& t : m.morphTracks) {
        t.node = r.get<int32_t>();
        t.targetCount = r.count(0, TARGETS_MAX, "morph targets");
        t.step = r.get<uint8_t>() != 0;
        r.array(t.times, KEYS_MAX, "keys");
        r.array(t.weights, KEYS_MAX, "weights");
        if (!r.ok()) return false;
        if (!inRange(t.node, m.nodes.size())) return r.fail("a morph track names no node of the model");
        // Every key needs one weight per target: 4 keys of 3 targets need 12 weights.
        if (t.times.empty() || t.targetCount == 0 || t.weights.size() != t.times.size() * t.targetCount)
            return r.fail("a morph track has not its weights for every key");
        if (!sorted(t.times)) return r.fail("a morph track's keys are not in order");
        keys += t.weights.size();
        if (keys > KEYS_MAX) return r.fail("it has more animation keys than a model may");
        // Tracks of 3 and 2 targets get offsets 0 and 3, and morphWeightCount ends at 5; readModel
        // sizes each use's weights by that total.
        t.offset = m.morphWeightCount;
        m.morphWeightCount += t.targetCount;
    }
    return r.ok();
}

bool readCameras(Reader& r, Model& m, size_t& keys) {
    // 68 bytes is the least one camera takes. A camera needs a node, while its target may be -1.
    const uint32_t n = r.count(68, MODEL_CAMERAS_MAX, "cameras");
    m.cameras.resize(n);
    for (ModelCamera& c : m.cameras) {
        c.name.set(r.text().c_str());
        c.node = r.get<int32_t>();
        c.target = r.get<int32_t>();
        c.fovY = r.get<float>(), c.nearPlane = r.get<float>(), c.farPlane = r.get<float>();
        c.position = r.vec(), c.look = r.vec(), c.up = r.vec();
        r.array(c.rollTimes, KEYS_MAX, "keys"), r.array(c.rolls, KEYS_MAX, "keys");
        if (!r.ok()) return false;
        if (!inRange(c.node, m.nodes.size()) || !noneOrInRange(c.target, m.nodes.size()))
            return r.fail("a camera names no node of the model");
        if (c.rollTimes.size() != c.rolls.size() || !sorted(c.rollTimes)) return r.fail("a camera's roll keys are not one a time, in order");
        for (float roll : c.rolls)
            if (!std::isfinite(roll)) return r.fail("a camera's roll is not a number");
        keys += c.rolls.size();
        if (keys > KEYS_MAX) return r.fail("it has more animation keys than a model may");
    }
    return r.ok();
}

bool readLights(Reader& r, Model& m) {
    // At least 61 bytes a light; its node must exist and its type byte may not pass Spot.
    const uint32_t n = r.count(61, MODEL_LIGHTS_MAX, "lights");
    m.lights.resize(n);
    for (ModelLight& l : m.lights) {
        l.name.set(r.text().c_str());
        l.node = r.get<int32_t>();
        const uint8_t type = r.get<uint8_t>();
        l.colour = r.colour();
        l.position = r.vec(), l.direction = r.vec();
        l.constant = r.get<float>(), l.linear = r.get<float>(), l.quadratic = r.get<float>();
        l.cutoffDeg = r.get<float>();
        if (!r.ok()) return false;
        if (!inRange(l.node, m.nodes.size())) return r.fail("a light names no node of the model");
        if (type > uint8_t(LightType::Spot)) return r.fail("a light of an unknown type");
        l.type = LightType(type);
    }
    return r.ok();
}

// What nodes point to, once everything they point into is read.
bool checkNodeLinks(Reader& r, const Model& m) {
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const ModelNode& n = m.nodes[i];
        for (int k : n.meshes)
            if (!inRange(k, m.meshes.size())) return r.fail("a node names no mesh of the model");
        if (!noneOrInRange(n.track, m.tracks.size())) return r.fail("a node names no track of the model");
        if (n.morphTrack != -1 && (!inRange(n.morphTrack, m.morphTracks.size()) || m.morphTracks[size_t(n.morphTrack)].node != int(i)))
            return r.fail("a node names a morph track not its own");
    }
    return true;
}

}  // namespace

std::string encodeFailure(const std::string& error, const std::vector<std::string>& notes) {
    Writer w;
    header(w, ANSWER_FAILURE, notes);
    w.text(error);
    w.raw(TRAILER, 4);
    return std::move(w.bytes());
}

std::string encodeModel(const Model& m, const std::vector<std::string>& notes) {
    Writer w;
    header(w, ANSWER_MODEL, notes);
    w.put(m.duration);
    std::vector<const ModelTexture*> textures;
    std::unordered_map<const ModelTexture*, int32_t> textureIndex;
    for (const ModelMaterial& mat : m.materials)
        if (mat.texture && !mat.texture->rgba.empty() && textureIndex.emplace(mat.texture.get(), int32_t(textures.size())).second)
            textures.push_back(mat.texture.get());
    w.put(uint32_t(textures.size()));
    for (const ModelTexture* t : textures) {
        w.text(t->key);
        w.put(uint32_t(t->width)), w.put(uint32_t(t->height));
        w.raw(t->rgba.data(), t->rgba.size());
    }
    w.put(uint32_t(m.materials.size()));
    for (const ModelMaterial& mat : m.materials) {
        w.colour(mat.base), w.colour(mat.emissive);
        w.put(mat.specular), w.put(mat.shininess);
        w.put(uint8_t(mat.alpha));
        w.put(mat.cutoff);
        w.put(uint8_t(mat.doubleSided)), w.put(uint8_t(mat.lit));
        const auto it = mat.texture ? textureIndex.find(mat.texture.get()) : textureIndex.end();
        w.put(it == textureIndex.end() ? int32_t(-1) : it->second);
    }
    w.put(uint32_t(m.nodes.size()));
    for (const ModelNode& n : m.nodes) {
        w.text(n.name.text);
        w.put(int32_t(n.parent));
        w.vec(n.translation), w.vec(n.scale), w.quat(n.rotation);
        w.array(n.meshes);
        w.put(int32_t(n.track)), w.put(int32_t(n.morphTrack));
        w.array(n.stillWeights);
    }
    w.put(uint32_t(m.meshes.size()));
    for (const ModelMesh& mesh : m.meshes) {
        w.put(int32_t(mesh.material)), w.put(int32_t(mesh.node));
        w.array(mesh.vertices), w.array(mesh.indices);
        w.put(uint32_t(mesh.bones.size()));
        for (const Bone& b : mesh.bones) {
            w.put(int32_t(b.node));
            w.raw(b.offset.m, sizeof b.offset.m);
            w.array(b.vertices), w.array(b.weights);
        }
        w.put(mesh.targetCount);
        w.array(mesh.targetDeltas), w.array(mesh.defaultWeights);
    }
    w.put(uint32_t(m.tracks.size()));
    for (const NodeTrack& t : m.tracks) putTrack(w, t);
    w.put(uint32_t(m.morphTracks.size()));
    for (const MorphTrack& t : m.morphTracks) {
        w.put(int32_t(t.node)), w.put(t.targetCount), w.put(uint8_t(t.step));
        w.array(t.times), w.array(t.weights);
    }
    w.put(uint32_t(m.cameras.size()));
    for (const ModelCamera& c : m.cameras) {
        w.text(c.name.text);
        w.put(int32_t(c.node)), w.put(int32_t(c.target));
        w.put(c.fovY), w.put(c.nearPlane), w.put(c.farPlane);
        w.vec(c.position), w.vec(c.look), w.vec(c.up);
        w.array(c.rollTimes), w.array(c.rolls);
    }
    w.put(uint32_t(m.lights.size()));
    for (const ModelLight& l : m.lights) {
        w.text(l.name.text);
        w.put(int32_t(l.node)), w.put(uint8_t(l.type));
        w.colour(l.colour);
        w.vec(l.position), w.vec(l.direction);
        w.put(l.constant), w.put(l.linear), w.put(l.quadratic), w.put(l.cutoffDeg);
    }
    w.raw(TRAILER, 4);
    return std::move(w.bytes());
}

bool decodeAnswer(const uint8_t* data, size_t size, const std::string& keyPrefix, ModelCache& cache, Answer& out,
                  std::string& why) {
    // Cleared first, so a refused answer leaves no notes or model behind.
    out = Answer();
    Reader r(data, size);
    char magic[4] = {};
    r.raw(magic, 4);
    const uint32_t version = r.get<uint32_t>();
    const uint8_t kind = r.get<uint8_t>();
    // One message covers every header fault; the values read are used only once r.ok() holds.
    if (!r.ok() || std::memcmp(magic, MAGIC, 4) != 0 || version != VERSION || kind > ANSWER_FAILURE) {
        why = "it is not a model the importer writes";
        return false;
    }
    // Each note takes at least its four-byte length.
    const uint32_t notes = r.count(4, NOTES_MAX, "notes");
    for (uint32_t i = 0; i < notes && r.ok(); ++i) out.notes.push_back(r.text());
    auto model = std::make_shared<Model>();
    std::vector<PendingTexture> textures;
    std::vector<int> textureOf;
    size_t keys = 0;
    if (kind == ANSWER_FAILURE) {
        out.error = r.text();
        // A refusal must carry a reason; an empty one fails the answer.
        if (r.ok() && out.error.empty()) r.fail("it refuses the file without a reason");
    } else {
        model->duration = r.get<float>();
        // The negated test refuses a NaN duration as well as a negative one; isfinite refuses
        // infinity.
        if (r.ok() && !(model->duration >= 0 && std::isfinite(model->duration))) r.fail("its animation lasts no time it can play");
        // The && chain stops at the first part that fails, and the reader keeps that part's
        // reason.
        r.ok() && readTextures(r, textures) && readMaterials(r, textures.size(), *model, textureOf) && readNodes(r, *model) &&
            readMeshes(r, *model) && readTracks(r, *model, keys) && readMorphTracks(r, *model, keys) && readCameras(r, *model, keys) &&
            readLights(r, *model) && checkNodeLinks(r, *model);
    }
    char trailer[4] = {};
    r.raw(trailer, 4);
    // The closing marker must end the data exactly; any byte left after it fails the answer.
    if (r.ok() && (std::memcmp(trailer, TRAILER, 4) != 0 || r.left() != 0)) r.fail("it does not end where it should");
    if (!r.ok()) {
        why = r.why();
        out = Answer();
        return false;
    }
    // A refusal that reads cleanly returns true with out.error set and no model.
    if (kind == ANSWER_FAILURE) return true;
    std::vector<std::shared_ptr<ModelTexture>> shelved;
    // Keys are prefixed with keyPrefix before they reach the cache; each material's saved index
    // then picks its shared texture.
    for (PendingTexture& t : textures) shelved.push_back(cache.rgbaTexture(keyPrefix + t.key, t.width, t.height, std::move(t.rgba)));
    for (size_t i = 0; i < model->materials.size(); ++i)
        if (textureOf[i] >= 0) model->materials[i].texture = shelved[size_t(textureOf[i])];
    out.model = std::move(model);
    return true;
}

}  // namespace zyl
