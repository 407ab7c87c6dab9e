// The box around a model's meshes as its nodes place them at animation time 0: what an author
// needs to size a file made in other units (fit="SIZE", and the bounds `lumo --check` prints).
#include <algorithm>
#include <vector>

#include "model/Model.h"

namespace zyl {

void measureBounds(Model& model) {
    model.empty = true;
    model.low = model.high = {};
    std::vector<Mat4> pose(model.nodes.size());   // parents stand before their children
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const int parent = model.nodes[i].parent;
        const Mat4 local = nodeTransform(model, int(i), 0);
        pose[i] = parent >= 0 ? pose[size_t(parent)] * local : local;
        const Mat4& place = pose[i];
        for (const int k : model.nodes[i].meshes) {
            const std::vector<float>& v = model.meshes[size_t(k)].vertices;   // the rest pose
            for (size_t at = 0; at + 8 <= v.size(); at += 8) {
                const Vec3 p = place.point({v[at], v[at + 1], v[at + 2]});
                if (model.empty) model.low = model.high = p;
                model.low = {std::min(model.low.x, p.x), std::min(model.low.y, p.y), std::min(model.low.z, p.z)};
                model.high = {std::max(model.high.x, p.x), std::max(model.high.y, p.y), std::max(model.high.z, p.z)};
                model.empty = false;
            }
        }
    }
}

}  // namespace zyl
