// Column-major 4 x 4 matrices and unit quaternions for the nodes of model files (the layout
// glLoadMatrixf / glMultMatrixf take).
#pragma once

#include <cmath>

#include "VecMath.h"

namespace zyl {

// The default is the identity rotation (w = 1).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

inline Quat normalized(Quat q) {
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A length near zero gives the identity rather than dividing by it.
    if (l < 1e-8f) return Quat{};
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}

// Spherical interpolation along the shorter arc.
inline Quat slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation: flipping b when the dot product is negative makes the blend
    // take the shorter arc.
    if (d < 0) {
        d = -d;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float ka = 1 - t, kb = t;
    // At 0.9995 or more the angle is so small that sin(angle) nears zero, so plain linear weights
    // (1 - t, t) are used and the result normalised.
    if (d < 0.9995f) {
        const float angle = std::acos(d), s = std::sin(angle);
        ka = std::sin((1 - t) * angle) / s;
        kb = std::sin(t * angle) / s;
    }
    return normalized({a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb});
}

struct Mat4 {
    // Column-major identity: element (row, column) sits at m[column * 4 + row], and the
    // translation at m[12] to m[14].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Builds translation times rotation times scale: each rotation column is scaled by its axis
    // factor, so a point is scaled, then rotated, then moved.
    static Mat4 compose(Vec3 t, Quat q, Vec3 s) {
        q = normalized(q);
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        Mat4 r;
        r.m[0] = (1 - 2 * (yy + zz)) * s.x;
        r.m[1] = 2 * (xy + wz) * s.x;
        r.m[2] = 2 * (xz - wy) * s.x;
        r.m[4] = 2 * (xy - wz) * s.y;
        r.m[5] = (1 - 2 * (xx + zz)) * s.y;
        r.m[6] = 2 * (yz + wx) * s.y;
        r.m[8] = 2 * (xz + wy) * s.z;
        r.m[9] = 2 * (yz - wx) * s.z;
        r.m[10] = (1 - 2 * (xx + yy)) * s.z;
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        return r;
    }
    static Mat4 rotation(float degrees, Vec3 axis) {
        // Degrees become radians through DEG; the axis should be of unit length, though compose
        // normalises the quaternion anyway.
        const float half = degrees * DEG * 0.5f, s = std::sin(half);
        return compose({}, {axis.x * s, axis.y * s, axis.z * s, std::cos(half)}, {1, 1, 1});
    }

    Vec3 point(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Like point but without the translation column, for vectors such as normals and view
    // directions.
    Vec3 direction(Vec3 d) const {
        return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
                m[2] * d.x + m[6] * d.y + m[10] * d.z};
    }
};

// Inverse of a matrix without projection (rotation, scale, shear and translation).
inline Mat4 inverseAffine(const Mat4& a) {
    const float* m = a.m;
    // Cofactors of the first column of the upper 3 x 3 block; their dot with that column gives the
    // determinant.
    const float c00 = m[5] * m[10] - m[9] * m[6], c01 = m[9] * m[2] - m[1] * m[10], c02 = m[1] * m[6] - m[5] * m[2];
    const float det = m[0] * c00 + m[4] * c01 + m[8] * c02;
    // A singular block gives the identity matrix.
    if (std::fabs(det) < 1e-20f) return Mat4{};
    const float k = 1.0f / det;
    Mat4 r;
    r.m[0] = c00 * k;
    r.m[1] = c01 * k;
    r.m[2] = c02 * k;
    r.m[4] = (m[8] * m[6] - m[4] * m[10]) * k;
    r.m[5] = (m[0] * m[10] - m[8] * m[2]) * k;
    r.m[6] = (m[4] * m[2] - m[0] * m[6]) * k;
    r.m[8] = (m[4] * m[9] - m[8] * m[5]) * k;
    r.m[9] = (m[8] * m[1] - m[0] * m[9]) * k;
    r.m[10] = (m[0] * m[5] - m[4] * m[1]) * k;
    // The inverse's translation is minus the inverted 3 x 3 block applied to the original
    // translation.
    const Vec3 t = r.direction({m[12], m[13], m[14]});
    r.m[12] = -t.x;
    r.m[13] = -t.y;
    r.m[14] = -t.z;
    return r;
}

inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // r = a * b, so r applied to a point applies b first and then a.
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    return r;
}

}  // namespace zyl
