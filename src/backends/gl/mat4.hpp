#pragma once
#include <array>
#include <cmath>

#include "platform/math.hpp"

namespace sc::gl {

// A 4x4 matrix, column-major as OpenGL reads it: m[column * 4 + row].
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[size_t(col * 4 + row)]; }
    float at(int row, int col) const { return m[size_t(col * 4 + row)]; }
    const float* data() const { return m.data(); }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
                r.at(rr, c) = s;
            }
        return r;
    }
    // The point p (w = 1) transformed, divided by w.
    Vec3 transformPoint(Vec3 p) const {
        float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
        float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
        float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
        float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        return w != 0 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
    }

    // Translation, then rotation, then scale: world = T * R * S * local.
    static Mat4 trs(Vec3 t, Quat q, Vec3 s) {
        Mat4 r;
        const Vec3 cx = q * Vec3{1, 0, 0}, cy = q * Vec3{0, 1, 0}, cz = q * Vec3{0, 0, 1};
        r.at(0, 0) = cx.x * s.x, r.at(1, 0) = cx.y * s.x, r.at(2, 0) = cx.z * s.x;
        r.at(0, 1) = cy.x * s.y, r.at(1, 1) = cy.y * s.y, r.at(2, 1) = cy.z * s.y;
        r.at(0, 2) = cz.x * s.z, r.at(1, 2) = cz.y * s.z, r.at(2, 2) = cz.z * s.z;
        r.at(0, 3) = t.x, r.at(1, 3) = t.y, r.at(2, 3) = t.z;
        return r;
    }
    // World to eye space of a viewer at `eye` turned by `rotation`: +X right, +Y up, +Z
    // ahead (the game's left-handed frame, kept in eye space).
    static Mat4 view(Vec3 eye, Quat rotation) {
        Mat4 r;
        const Quat inv = rotation.inverse();
        const Vec3 cx = inv * Vec3{1, 0, 0}, cy = inv * Vec3{0, 1, 0}, cz = inv * Vec3{0, 0, 1};
        r.at(0, 0) = cx.x, r.at(1, 0) = cx.y, r.at(2, 0) = cx.z;
        r.at(0, 1) = cy.x, r.at(1, 1) = cy.y, r.at(2, 1) = cy.z;
        r.at(0, 2) = cz.x, r.at(1, 2) = cz.y, r.at(2, 2) = cz.z;
        const Vec3 t = inv * (-eye);
        r.at(0, 3) = t.x, r.at(1, 3) = t.y, r.at(2, 3) = t.z;
        return r;
    }
    // Eye space (+Z ahead) to clip space; depth runs -1 at `nearZ` to 1 at `farZ`.
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
        Mat4 r;
        const float f = 1.0f / std::tan(fovYDegrees * 0.5f * kDegToRad);
        r.m.fill(0);
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        r.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
        r.at(2, 3) = -2 * farZ * nearZ / (farZ - nearZ);
        r.at(3, 2) = 1;
        return r;
    }
    // Eye space box to clip space (+Z ahead maps to depth -1 .. 1).
    static Mat4 ortho(float halfWidth, float halfHeight, float nearZ, float farZ) {
        Mat4 r;
        r.at(0, 0) = 1 / halfWidth;
        r.at(1, 1) = 1 / halfHeight;
        r.at(2, 2) = 2 / (farZ - nearZ);
        r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
        return r;
    }
};

}  // namespace sc::gl
