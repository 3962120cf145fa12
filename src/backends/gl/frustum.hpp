/*
 * Takes the clip planes out of a view-projection matrix and tests bounding spheres against them.
 */
#pragma once
#include <cmath>

#include "backends/gl/mat4.hpp"

namespace sc::gl {

struct Sphere {
    Vec3 centre;
    float radius = 0;
};

// The six planes of a clip-space frustum, to skip what lies wholly outside it.
class Frustum {
public:
    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                float* q = p_[i * 2 + s];
                const float sign = s == 0 ? 1.0f : -1.0f;
                // Clip space keeps -w <= x <= w, so w + x and w - x are both non-negative inside.
                for (int c = 0; c < 4; ++c) q[c] = vp.at(3, c) + sign * vp.at(i, c);
                // Unit normals make the plane distance comparable with a radius.
                const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
                if (len > 0)
                    for (int c = 0; c < 4; ++c) q[c] /= len;
            }
    }
    bool sphereVisible(Vec3 c, float r) const {
        for (const auto& q : p_)
            if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
        return true;
    }

private:
    float p_[6][4];
};

}  // namespace sc::gl
