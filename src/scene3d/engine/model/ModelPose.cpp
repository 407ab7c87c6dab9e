// Where the nodes of a model are at a time: keyframes interpolated (linear, rotations along the
// shorter arc, or held until the next key where the file steps), parents before children; and
// the morph weights of its nodes at that time.
#include <algorithm>

#include "model/Model.h"

namespace zyl {

namespace {

// The key before `t` and how far towards the next one; keys are sorted.
int keyAt(const std::vector<float>& times, float t, float& f) {
    // Example: keys {0, 1, 3} at t = 2 give an upper bound at index 2, a span of 2 and f = (2 - 1)
    // / 2 = 0.5, and return 1. Before the first key, with fewer than two keys, or from the last
    // key on, f stays 0 and that end key is held; two keys at one time also give f = 0.
    f = 0;
    if (times.size() < 2 || t <= times.front()) return 0;
    if (t >= times.back()) return int(times.size()) - 1;
    const int next = int(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    const float span = times[size_t(next)] - times[size_t(next - 1)];
    f = span > 1e-6f ? (t - times[size_t(next - 1)]) / span : 0;
    return next - 1;
}

Vec3 sample(const std::vector<float>& times, const std::vector<Vec3>& values, bool step, float t, Vec3 fallback) {
    if (values.empty()) return fallback;
    float f;
    const int k = keyAt(times, t, f);
    // The key's own value when the channel steps, when t sits on a key or at the last key;
    // otherwise a blend towards the next key.
    if (step || f <= 0 || size_t(k) + 1 >= values.size()) return values[size_t(k)];
    return lerp(values[size_t(k)], values[size_t(k) + 1], f);
}

Quat sample(const std::vector<float>& times, const std::vector<Quat>& values, bool step, float t, Quat fallback) {
    if (values.empty()) return fallback;
    float f;
    const int k = keyAt(times, t, f);
    if (step || f <= 0 || size_t(k) + 1 >= values.size()) return values[size_t(k)];
    return slerp(values[size_t(k)], values[size_t(k) + 1], f);
}

// Weights are stored key after key, `n` to a key, so key k starts at k * n; when the key is held,
// b points at the same row and the result is that row.
void sampleWeights(const MorphTrack& track, float t, float* out) {
    const size_t n = track.targetCount;
    float f;
    const size_t k = size_t(keyAt(track.times, t, f));
    const float* a = &track.weights[k * n];
    const float* b = track.step || f <= 0 || k + 1 >= track.times.size() ? a : a + n;
    for (size_t i = 0; i < n; ++i) out[i] = a[i] + (b[i] - a[i]) * f;
}

}  // namespace

int Model::findNode(const char* name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name.is(name)) return int(i);
    return -1;
}

float animationTime(const Model& model, float seconds) {
    // Without animation every time is 0; otherwise the time wraps into [0, duration), fmod's
    // negative results moved up: -1 s of a 4 s animation gives 3 s.
    if (model.duration <= 0) return 0;
    float t = std::fmod(seconds, model.duration);
    return t < 0 ? t + model.duration : t;
}

Mat4 nodeTransform(const Model& model, int i, float t) {
    const ModelNode& n = model.nodes[size_t(i)];
    // A node without a track keeps its still transform; an empty channel of a track falls back to
    // the same still value.
    if (n.track < 0) return Mat4::compose(n.translation, n.rotation, n.scale);
    const NodeTrack& k = model.tracks[size_t(n.track)];
    return Mat4::compose(sample(k.positionTimes, k.positions, k.positionStep, t, n.translation),
                         sample(k.rotationTimes, k.rotations, k.rotationStep, t, n.rotation),
                         sample(k.scaleTimes, k.scales, k.scaleStep, t, n.scale));
}

Mat4 nodeToModel(const Model& model, int i, float t) {
    Mat4 m = nodeTransform(model, i, t);
    // Each ancestor is recomputed and multiplied on the left, so the cost grows with the node's
    // depth; poseModel builds all nodes in one pass instead.
    for (int p = model.nodes[size_t(i)].parent; p >= 0; p = model.nodes[size_t(p)].parent) m = nodeTransform(model, p, t) * m;
    return m;
}

// Linear between roll keys with no stepping; outside the keys the end roll holds.
float cameraRoll(const ModelCamera& camera, float t) {
    if (camera.rolls.empty()) return 0;
    float f;
    const size_t k = size_t(keyAt(camera.rollTimes, t, f));
    return k + 1 < camera.rolls.size() ? camera.rolls[k] + (camera.rolls[k + 1] - camera.rolls[k]) * f : camera.rolls[k];
}

// Needs each node's parent to come before it, which readNodes checks, so pose[p] and visible[p]
// already hold this time's values when a child reads them. A node is visible only if it is shown
// and its parent is visible, so hiding a node hides its whole subtree.
void poseModel(ModelUse& use, float t) {
    const Model& model = *use.file;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const int p = model.nodes[i].parent;
        Mat4 local = nodeTransform(model, int(i), t);
        if (i < use.nodeTweaks.size()) {
            // A track's offset moves the node in its parent's space and turns and scales it in its own.
            const Tweak& k = use.nodeTweaks[i];
            if (k.move.x != 0 || k.move.y != 0 || k.move.z != 0) local = Mat4::compose(k.move, Quat{}, {1, 1, 1}) * local;
            // The turns follow in the order Y, X, Z, and the scale comes last.
            if (k.turn.y != 0) local = local * Mat4::rotation(k.turn.y, {0, 1, 0});
            if (k.turn.x != 0) local = local * Mat4::rotation(k.turn.x, {1, 0, 0});
            if (k.turn.z != 0) local = local * Mat4::rotation(k.turn.z, {0, 0, 1});
            if (k.scale != 1) local = local * Mat4::compose({}, Quat{}, {k.scale, k.scale, k.scale});
        }
        use.pose[i] = p >= 0 ? use.pose[size_t(p)] * local : local;
        use.visible[i] = use.nodeShown[i] && (p < 0 || use.visible[size_t(p)]);
    }
    // Each morph track fills its own slice of morphWeights, starting at the offset readMorphTracks
    // gave it.
    for (const MorphTrack& track : model.morphTracks) sampleWeights(track, t, &use.morphWeights[track.offset]);
}

bool hasNode(const Object& o, const char* name) { return o.model && o.model->file->findNode(name) >= 0; }

// Every node of that name is set, not only the first; the result tells whether any matched.
bool showNode(const Object& o, const char* name, bool shown) {
    if (!o.model) return false;
    const Model& m = *o.model->file;
    bool found = false;
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].name.is(name)) {
            o.model->nodeShown[i] = shown;
            found = true;
        }
    return found;
}

// Vertices are eight floats: position, normal and two values copied unchanged. Vertices that a
// bone pulls start from zero and gather each bone's transform times its weight; the rest keep
// their rest values. Bone matrices are brought into the space of `node` through the inverse of its
// pose.
void skinMesh(ModelMesh& mesh, const std::vector<Mat4>& pose, int node) {
    float* out = mesh.skinned.data();
    const float* rest = mesh.shape().data();
    const size_t count = mesh.weighted.size();
    for (size_t v = 0; v < count; ++v) {
        float* o = out + v * 8;
        const float* r = rest + v * 8;
        for (int k = 0; k < 6; ++k) o[k] = mesh.weighted[v] ? 0.0f : r[k];
        o[6] = r[6];
        o[7] = r[7];
    }
    const Mat4 toNode = inverseAffine(pose[size_t(node)]);
    for (const Bone& b : mesh.bones) {
        const Mat4 m = toNode * pose[size_t(b.node)] * b.offset;
        for (size_t i = 0; i < b.vertices.size(); ++i) {
            const float w = b.weights[i];
            const float* r = rest + size_t(b.vertices[i]) * 8;
            float* o = out + size_t(b.vertices[i]) * 8;
            const Vec3 p = m.point({r[0], r[1], r[2]}), n = m.direction({r[3], r[4], r[5]});
            o[0] += p.x * w, o[1] += p.y * w, o[2] += p.z * w;
            o[3] += n.x * w, o[4] += n.y * w, o[5] += n.z * w;
        }
    }
}

void showAllNodes(const Object& o) {
    if (o.model) o.model->nodeShown.assign(o.model->nodeShown.size(), 1);
}

// Moves to the position plus the tweak's move, turns about Y, X and Z by the rotation, the tweak's
// turn and the spin times the clock's seconds, then scales; a model is first shifted by minus its
// centre, so the fitted box's centre lands on the position.
Mat4 placement(const Object& o) {
    const float t = o.clock.seconds();
    const Vec3 r = o.rot + o.tweak.turn + o.spin * t;
    Mat4 m = Mat4::compose(o.pos + o.tweak.move, Quat{}, {1, 1, 1});
    m = m * Mat4::rotation(r.y, {0, 1, 0}) * Mat4::rotation(r.x, {1, 0, 0}) * Mat4::rotation(r.z, {0, 0, 1});
    m = m * Mat4::compose({}, Quat{}, o.scale * o.tweak.scale);
    return o.model ? m * Mat4::compose(o.model->centre * -1.0f, Quat{}, {1, 1, 1}) : m;
}

}  // namespace zyl
