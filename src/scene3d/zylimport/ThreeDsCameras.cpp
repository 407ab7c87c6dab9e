/*
 * Reads camera data straight from a 3DS chunk tree. threeDsCameras walks the main chunk: each
 * camera chunk in an editor object becomes a ThreeDsCamera named after its object, and a keyframer
 * chunk becomes a list of KeyframerNodes with their tracks. After the walk, each camera takes its
 * field of view, roll and target keys from the keyframer nodes that share its name. Every read
 * goes through Bytes, which checks each size against what is left, so a short or overlong chunk
 * ends reading at that point.
 */
#include "ThreeDsCameras.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "model/ModelLimits.h"

namespace zyl {

namespace {

// Only these chunk ids are read; any other chunk is stepped over whole by its length.
enum : uint16_t {
    MAIN = 0x4D4D,
    EDITOR = 0x3D3D,
    OBJECT = 0x4000,
    CAMERA = 0x4700,
    KEYFRAMER = 0xB000,
    FIRST_NODE = 0xB001,   // ambient, object, camera, target, light, light target, spot
    CAMERA_NODE = 0xB003,
    TARGET_NODE = 0xB004,
    // Every node kind from FIRST_NODE to LAST_NODE is kept, so a target's parent can be named
    // whatever its kind.
    LAST_NODE = 0xB007,
    NODE_HEADER = 0xB010,
    POSITION_TRACK = 0xB020,
    FOV_TRACK = 0xB023,
    ROLL_TRACK = 0xB024,
    NODE_ID = 0xB030,
};
constexpr size_t NAME_BYTES = 64;   // 3DS names are ten characters; longer ones are cut here
constexpr float FILM_HALF_WIDTH_MM = 18;   // 3DS lenses are for 36 mm film

// A stretch of the file's bytes, read little-endian; a read past its end fails and reads nothing.
class Bytes {
public:
    Bytes() = default;
    Bytes(const unsigned char* at, size_t size) : at_(at), left_(size) {}

    size_t left() const { return left_; }
    // Every reader moves only through skip after checking left_, so at_ never leaves the stretch.
    bool skip(size_t n) {
        if (n > left_) return false;
        at_ += n, left_ -= n;
        return true;
    }
    bool u16(uint16_t& v) {
        if (left_ < 2) return false;
        // Little-endian: bytes 0x34 0x12 give 0x1234.
        v = uint16_t(at_[0] | at_[1] << 8);
        return skip(2);
    }
    bool u32(uint32_t& v) {
        if (left_ < 4) return false;
        v = uint32_t(at_[0]) | uint32_t(at_[1]) << 8 | uint32_t(at_[2]) << 16 | uint32_t(at_[3]) << 24;
        return skip(4);
    }
    bool f32(float& v) {
        uint32_t bits = 0;
        if (!u32(bits)) return false;
        std::memcpy(&v, &bits, sizeof v);
        // A non-finite value counts as a failed read even though its four bytes are consumed, so a
        // chain of reads stops there.
        return std::isfinite(v);
    }
    bool vec(Vec3& v) { return f32(v.x) && f32(v.y) && f32(v.z); }
    // A NUL-ended name; one without its NUL within the bytes is no name.
    bool name(std::string& out) {
        const void* end = std::memchr(at_, 0, left_);
        if (!end) return false;
        const size_t n = size_t(static_cast<const unsigned char*>(end) - at_);
        // Cut to NAME_BYTES, but skip passes the whole name and its NUL.
        out.assign(reinterpret_cast<const char*>(at_), std::min(n, NAME_BYTES));
        return skip(n + 1);
    }
    // The next chunk: its id and its body; false at the end or at a chunk longer than what is left.
    bool chunk(uint16_t& id, Bytes& body) {
        uint32_t length = 0;
        // The length counts its own six-byte header, so length 20 gives a 14-byte body. Comparing
        // length - 6 against left_ cannot overflow, because length is at least 6.
        if (!u16(id) || !u32(length) || length < 6 || length - 6 > left_) return false;
        body = Bytes(at_, length - 6);
        // The outer stretch moves past the whole body, whatever the caller later reads of it.
        return skip(length - 6);
    }

private:
    const unsigned char* at_ = nullptr;
    size_t left_ = 0;
};

// One keyframer track: each key's frame and `floats` values, kept while the frames rise. Keys
// carry up to five spline floats before their value, as their flags say.
void readTrack(Bytes b, int floats, std::vector<float>& frames, std::vector<float>& values, size_t& keys) {
    uint32_t count = 0;
    // The first ten bytes of a track are passed over, then comes the key count.
    if (!b.skip(10) || !b.u32(count)) return;
    // keys is shared by every track of the keyframer, so KEYS_MAX bounds the whole file, not each
    // track.
    for (uint32_t k = 0; k < count && keys < KEYS_MAX; ++k) {
        uint32_t frame = 0;
        uint16_t flags = 0;
        if (!b.u32(frame) || !b.u16(flags)) return;
        for (int bit = 0; bit < 5; ++bit)
            if (flags & (1 << bit) && !b.skip(4)) return;
        // floats is 1 or 3 from every caller, which fits these three slots.
        float v[3] = {};
        for (int i = 0; i < floats; ++i)
            if (!b.f32(v[i])) return;
        // A key whose frame falls below the last kept one is read but dropped and not counted:
        // frames 0, 10, 5, 20 keep 0, 10, 20. Equal frames are kept.
        if (!frames.empty() && float(frame) < frames.back()) continue;
        frames.push_back(float(frame));
        values.insert(values.end(), v, v + floats);
        ++keys;
    }
}

struct KeyframerNode {
    uint16_t kind = 0;
    int id = -1, parent = -1;
    std::string name;
    std::vector<float> positionFrames, positions, fovFrames, fovs, rollFrames, rolls;
};

KeyframerNode readNode(uint16_t kind, Bytes b, int order, size_t& keys) {
    KeyframerNode n;
    n.kind = kind;
    // The node's place in the keyframer is its id unless a NODE_ID chunk gives one.
    n.id = order;
    uint16_t id = 0;
    Bytes body;
    while (b.chunk(id, body)) {
        if (id == NODE_ID) {
            uint16_t v = 0;
            if (body.u16(v)) n.id = v;
        } else if (id == NODE_HEADER) {
            uint16_t flags = 0, parent = 0;
            // Name, two 16-bit words read and unused, then the parent. The parent is read as
            // signed, so 0xFFFF becomes -1, meaning no parent.
            if (body.name(n.name) && body.u16(flags) && body.u16(flags) && body.u16(parent)) n.parent = int16_t(parent);
        } else if (id == POSITION_TRACK) {
            readTrack(body, 3, n.positionFrames, n.positions, keys);
        } else if (id == FOV_TRACK) {
            readTrack(body, 1, n.fovFrames, n.fovs, keys);
        } else if (id == ROLL_TRACK) {
            readTrack(body, 1, n.rollFrames, n.rolls, keys);
        }
    }
    return n;
}

void readEditor(Bytes b, std::vector<ThreeDsCamera>& cameras) {
    uint16_t id = 0;
    Bytes object;
    while (b.chunk(id, object)) {
        std::string name;
        if (id != OBJECT || !object.name(name)) continue;
        Bytes part;
        while (object.chunk(id, part)) {
            ThreeDsCamera c;
            Vec3 position;
            float bank = 0, lens = 0;
            // A camera chunk short of two vectors and two finite floats is skipped.
            if (id != CAMERA || !part.vec(position) || !part.vec(c.target) || !part.f32(bank) || !part.f32(lens)) continue;
            // Reaching MODEL_CAMERAS_MAX ends the whole editor chunk.
            if (cameras.size() >= MODEL_CAMERAS_MAX) return;
            c.name = name;
            // The editor's bank becomes one roll key at frame 0, which a keyframer roll track
            // replaces.
            c.rollFrames = {0};
            c.rolls = {bank};
            // Horizontal angle against 36 mm film: a 50 mm lens gives 2·atan(18/50) ≈ 39.6
            // degrees. A lens of 0 or less leaves fovDeg at 0.
            if (lens > 0) c.fovDeg = 2 * std::atan(FILM_HALF_WIDTH_MM / lens) / DEG;
            cameras.push_back(std::move(c));
        }
    }
}

std::vector<KeyframerNode> readKeyframer(Bytes b) {
    std::vector<KeyframerNode> nodes;
    size_t keys = 0;
    uint16_t id = 0;
    Bytes node;
    while (b.chunk(id, node) && nodes.size() < NODES_MAX)
        if (id >= FIRST_NODE && id <= LAST_NODE) nodes.push_back(readNode(id, node, int(nodes.size()), keys));
    return nodes;
}

// What the keyframer says of a camera of the editor: its place, field of view, roll, and target.
void applyKeyframer(const std::vector<KeyframerNode>& nodes, const std::unordered_map<int, const KeyframerNode*>& byId,
                    ThreeDsCamera& c) {
    // Only the first camera node and the first target node bearing the camera's name count.
    bool cameraSeen = false, targetSeen = false;
    for (const KeyframerNode& n : nodes) {
        if (n.name != c.name) continue;
        if (n.kind == CAMERA_NODE && !cameraSeen) {
            cameraSeen = c.keyframed = true;
            // Only the first field-of-view key is used, and only when positive; otherwise the
            // editor's value stays.
            if (!n.fovs.empty() && n.fovs[0] > 0) c.fovDeg = n.fovs[0];
            if (!n.rolls.empty()) c.rollFrames = n.rollFrames, c.rolls = n.rolls;
        } else if (n.kind == TARGET_NODE && !targetSeen) {
            targetSeen = true;
            c.targetFrames = n.positionFrames;
            // Positions are regrouped in threes, one Vec3 for each kept frame.
            for (size_t k = 0; k + 2 < n.positions.size(); k += 3) c.targets.push_back({n.positions[k], n.positions[k + 1], n.positions[k + 2]});
            const auto parent = byId.find(n.parent);
            // The parent is looked up by node id; an id with no node leaves targetParent empty.
            if (n.parent >= 0 && parent != byId.end()) c.targetParent = parent->second->name;
        }
    }
}

}  // namespace

std::vector<ThreeDsCamera> threeDsCameras(const std::string& bytes) {
    std::vector<ThreeDsCamera> cameras;
    Bytes file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), main;
    uint16_t id = 0;
    // Bytes that do not begin with a MAIN chunk give no cameras.
    if (!file.chunk(id, main) || id != MAIN) return cameras;
    std::vector<KeyframerNode> nodes;
    Bytes part;
    while (main.chunk(id, part)) {
        if (id == EDITOR) readEditor(part, cameras);
        // A later keyframer chunk is read only while none before it gave nodes.
        if (id == KEYFRAMER && nodes.empty()) nodes = readKeyframer(part);
    }
    std::unordered_map<int, const KeyframerNode*> byId;
    // emplace keeps the earliest node of each id, so a repeated id maps to the first.
    for (const KeyframerNode& n : nodes) byId.emplace(n.id, &n);
    // Applied after the walk, so cameras from every editor chunk see the keyframer, wherever it
    // stands.
    for (ThreeDsCamera& c : cameras) applyKeyframer(nodes, byId, c);
    return cameras;
}

}  // namespace zyl
