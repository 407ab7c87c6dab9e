// Morph targets blended on the processor: the rest pose plus each target's moves times its
// weight. Done only when the weights differ from those last blended, so a still or stopped
// morph costs a comparison a frame.
#include <cmath>

#include "model/Model.h"

namespace zyl {

void morphMesh(ModelMesh& mesh, const float* weights, size_t count) {
    const size_t targets = mesh.targetCount;
    bool same = true;
    for (size_t t = 0; t < targets; ++t) {
        const float w = t < count && std::isfinite(weights[t]) ? weights[t] : 0.0f;
        same = same && mesh.blendedWeights[t] == w;   // NaN at first: never the same
        mesh.blendedWeights[t] = w;
    }
    if (same) return;
    const size_t vertices = mesh.vertexCount;
    float* out = mesh.morphed.data();
    const float* rest = mesh.vertices.data();
    for (size_t i = 0; i < vertices * 8; ++i) out[i] = rest[i];
    for (size_t t = 0; t < targets; ++t) {
        const float w = mesh.blendedWeights[t];
        if (w == 0) continue;
        const float* d = &mesh.targetDeltas[t * vertices * 6];
        for (size_t v = 0; v < vertices; ++v, d += 6) {
            float* o = out + v * 8;
            for (int k = 0; k < 6; ++k) o[k] += d[k] * w;
        }
    }
    mesh.bufferStale = true;
}

}  // namespace zyl
