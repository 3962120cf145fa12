#include "backends/gl/meshes.hpp"

#include <algorithm>
#include <cmath>

namespace sc::gl {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int kSegments = 24;  // around a round shape: smooth enough at game distances

struct Builder {
    MeshData mesh;
    uint32_t vertex(Vec3 p, Vec3 n) {
        mesh.vertices.push_back({p, n.normalized()});
        return static_cast<uint32_t>(mesh.vertices.size() - 1);
    }
    void triangle(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
    // A flat polygon (convex, counter-clockwise from outside) with its own normal.
    void face(std::initializer_list<Vec3> corners) {
        std::vector<Vec3> p(corners);
        Vec3 n = cross(p[1] - p[0], p[2] - p[0]).normalized();
        uint32_t first = vertex(p[0], n);
        for (size_t i = 1; i < p.size(); ++i) vertex(p[i], n);
        for (uint32_t i = 1; i + 1 < p.size(); ++i) triangle(first, first + i, first + i + 1);
    }
};

// The game's frame is left-handed (+X right, +Y up, +Z forward): seen from outside, a
// counter-clockwise face in a right-handed picture is clockwise here. Faces below are
// written right-handed and flipped once at the end, so the rule stays in one place.
void flipToLeftHanded(MeshData& mesh) {
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
}

void box(Builder& b) {
    const float h = 0.5f;
    b.face({{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}});      // +Z
    b.face({{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}});  // -Z
    b.face({{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}});      // +X
    b.face({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}});  // -X
    b.face({{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}});      // +Y
    b.face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}});  // -Y
}

// Rings of latitude from the bottom pole to the top; `centreY(ring)` lets the capsule
// split the sphere into two hemispheres joined by a straight piece.
void latLong(Builder& b, int rings, float radius, float (*centreY)(int ring, int rings)) {
    const uint32_t base = static_cast<uint32_t>(b.mesh.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        float phi = -kPi / 2 + kPi * float(r) / float(rings);
        for (int s = 0; s <= kSegments; ++s) {
            float theta = 2 * kPi * float(s) / float(kSegments);
            Vec3 n{std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta)};
            b.vertex(n * radius + Vec3{0, centreY(r, rings), 0}, n);
        }
    }
    const uint32_t row = kSegments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            uint32_t a = base + uint32_t(r) * row + uint32_t(s), c = a + row;
            b.triangle(a, c, a + 1);
            b.triangle(a + 1, c, c + 1);
        }
}

void sphere(Builder& b) {
    latLong(b, kSegments / 2, 0.5f, [](int, int) { return 0.0f; });
}

// Radius 0.5 and height 1 in the unit box would leave no straight part; the capsule keeps
// its hemispheres at a quarter of the height so a tall Visual reads as a capsule.
void capsule(Builder& b) {
    const int rings = kSegments / 2 + 1;  // odd: the middle ring is doubled into the straight part
    const uint32_t base = static_cast<uint32_t>(b.mesh.vertices.size());
    const float radius = 0.5f, straight = 0.25f;
    for (int r = 0; r <= rings; ++r) {
        int k = r <= rings / 2 ? r : r - 1;  // latitude index; rings/2 and rings/2+1 share it
        float phi = -kPi / 2 + kPi * float(k) / float(rings - 1);
        float cy = r <= rings / 2 ? -straight : straight;
        for (int s = 0; s <= kSegments; ++s) {
            float theta = 2 * kPi * float(s) / float(kSegments);
            Vec3 n{std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta)};
            // Squeeze the hemispheres so the whole capsule spans y in [-0.5, 0.5].
            Vec3 p = n * radius;
            p.y = p.y * (0.5f - straight) / radius + cy;
            b.vertex(p, n);
        }
    }
    const uint32_t row = kSegments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            uint32_t a = base + uint32_t(r) * row + uint32_t(s), c = a + row;
            b.triangle(a, c, a + 1);
            b.triangle(a + 1, c, c + 1);
        }
}

void cylinder(Builder& b) {
    const float r = 0.5f, h = 0.5f;
    const uint32_t side = static_cast<uint32_t>(b.mesh.vertices.size());
    for (int s = 0; s <= kSegments; ++s) {
        float theta = 2 * kPi * float(s) / float(kSegments);
        Vec3 n{std::cos(theta), 0, std::sin(theta)};
        b.vertex({n.x * r, -h, n.z * r}, n);
        b.vertex({n.x * r, h, n.z * r}, n);
    }
    for (uint32_t s = 0; s < uint32_t(kSegments); ++s) {
        uint32_t a = side + 2 * s;
        b.triangle(a, a + 1, a + 2);
        b.triangle(a + 2, a + 1, a + 3);
    }
    for (float y : {-h, h}) {
        Vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
        uint32_t centre = b.vertex({0, y, 0}, n);
        for (int s = 0; s <= kSegments; ++s) {
            float theta = 2 * kPi * float(s) / float(kSegments);
            b.vertex({std::cos(theta) * r, y, std::sin(theta) * r}, n);
        }
        for (uint32_t s = 0; s < uint32_t(kSegments); ++s) {
            if (y > 0)
                b.triangle(centre, centre + s + 2, centre + s + 1);
            else
                b.triangle(centre, centre + s + 1, centre + s + 2);
        }
    }
}

void plane(Builder& b) {
    const float h = 0.5f;
    b.face({{-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}});
}

// Floor and back wall meet at the high end (+Z); the slope faces up and backwards.
void ramp(Builder& b) {
    const float h = 0.5f;
    b.face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}});  // floor
    b.face({{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}});      // back wall
    b.face({{h, -h, -h}, {-h, -h, -h}, {-h, h, h}, {h, h, h}});    // slope
    b.face({{h, -h, -h}, {h, h, h}, {h, -h, h}});                  // +X side
    b.face({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}});               // -X side
}

void wedge(Builder& b) {
    const float h = 0.5f;
    b.face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}});  // floor
    b.face({{h, -h, h}, {h, -h, -h}, {0, h, -h}, {0, h, h}});      // +X roof
    b.face({{-h, -h, -h}, {-h, -h, h}, {0, h, h}, {0, h, -h}});    // -X roof
    b.face({{-h, -h, h}, {h, -h, h}, {0, h, h}});                  // front
    b.face({{h, -h, -h}, {-h, -h, -h}, {0, h, -h}});               // back
}

void torus(Builder& b, float thickness) {
    const float minor = thickness / 2, major = 0.5f - minor;
    const int tube = 12;
    const uint32_t base = static_cast<uint32_t>(b.mesh.vertices.size());
    for (int s = 0; s <= kSegments; ++s) {
        float theta = 2 * kPi * float(s) / float(kSegments);
        Vec3 out{std::cos(theta), 0, std::sin(theta)};
        for (int t = 0; t <= tube; ++t) {
            float phi = 2 * kPi * float(t) / float(tube);
            Vec3 n = out * std::cos(phi) + Vec3{0, std::sin(phi), 0};
            b.vertex(out * major + n * minor, n);
        }
    }
    const uint32_t row = tube + 1;
    for (int s = 0; s < kSegments; ++s)
        for (int t = 0; t < tube; ++t) {
            uint32_t a = base + uint32_t(s) * row + uint32_t(t), c = a + row;
            b.triangle(a, a + 1, c);
            b.triangle(a + 1, c + 1, c);
        }
}

// Five points in the XY plane, each face a facet from the rim up to a raised centre on
// both sides, so the light picks out every point as the star turns.
void star(Builder& b) {
    const float outer = 0.5f, inner = 0.21f, depth = 0.5f;
    std::vector<Vec3> rim;
    for (int i = 0; i < 10; ++i) {
        const float a = kPi / 2 + kPi * float(i) / 5;
        const float r = i % 2 == 0 ? outer : inner;
        rim.push_back({std::cos(a) * r, std::sin(a) * r - 0.03f, 0});
    }
    for (float side : {1.0f, -1.0f}) {
        const Vec3 centre{0, -0.03f, side * depth};
        for (size_t i = 0; i < rim.size(); ++i) {
            const Vec3 a = rim[i], c = rim[(i + 1) % rim.size()];
            if (side > 0)
                b.face({a, c, centre});
            else
                b.face({c, a, centre});
        }
    }
}

}  // namespace

MeshData buildStarMesh() {
    Builder b;
    star(b);
    flipToLeftHanded(b.mesh);
    return std::move(b.mesh);
}

MeshData buildMesh(Shape shape, float torusThickness) {
    Builder b;
    switch (shape) {
        case Shape::Box: box(b); break;
        case Shape::Sphere: sphere(b); break;
        case Shape::Capsule: capsule(b); break;
        case Shape::Cylinder: cylinder(b); break;
        case Shape::Plane: plane(b); break;
        case Shape::Ramp: ramp(b); break;
        case Shape::Wedge: wedge(b); break;
        case Shape::Torus: torus(b, std::clamp(torusThickness, 0.02f, 0.5f)); break;
    }
    flipToLeftHanded(b.mesh);
    return std::move(b.mesh);
}

float torusThicknessFor(Vec3 size) {
    float outer = std::max({size.x, size.z, 1e-6f});
    float share = std::clamp(size.y / outer, 0.02f, 0.5f);
    return std::round(share * 50) / 50;  // steps of 0.02
}

}  // namespace sc::gl
