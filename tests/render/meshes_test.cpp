/*
 * Builds the mesh of each shape and checks its geometry: size, centring, index range, normals,
 * winding and the torus tube. The kShapes table drives the first two tests, so a new shape is
 * covered by them only once it has a row there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "backends/gl/meshes.hpp"

namespace {

using sc::Shape;
using sc::Vec3;
using sc::gl::buildMesh;

struct ShapeCase {
    Shape shape;
    const char* name;
    Vec3 extent;  // the mesh's size along each axis
};

// A plane has no height. The torus is as high as its tube is thick, so its 0.2 must stay equal to
// the thickness the first test passes to buildMesh.
const ShapeCase kShapes[] = {
    {Shape::Box, "box", {1, 1, 1}},          {Shape::Sphere, "sphere", {1, 1, 1}},
    {Shape::Capsule, "capsule", {1, 1, 1}},  {Shape::Cylinder, "cylinder", {1, 1, 1}},
    {Shape::Plane, "plane", {1, 0, 1}},      {Shape::Ramp, "ramp", {1, 1, 1}},
    {Shape::Wedge, "wedge", {1, 1, 1}},      {Shape::Torus, "torus", {1, 0.2f, 1}},
};

TEST(Meshes, EveryShapeFillsTheUnitBoxItsVisualScales) {
    for (const ShapeCase& c : kShapes) {
        const sc::gl::MeshData m = buildMesh(c.shape, 0.2f);
        ASSERT_FALSE(m.indices.empty()) << c.name;
        ASSERT_EQ(m.indices.size() % 3, 0u) << c.name;
        // The bounds start inside out, so the first vertex replaces both of them.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const auto& v : m.vertices) {
            lo = {std::fmin(lo.x, v.position.x), std::fmin(lo.y, v.position.y), std::fmin(lo.z, v.position.z)};
            hi = {std::fmax(hi.x, v.position.x), std::fmax(hi.y, v.position.y), std::fmax(hi.z, v.position.z)};
        }
        EXPECT_NEAR(hi.x - lo.x, c.extent.x, 1e-3f) << c.name;
        EXPECT_NEAR(hi.y - lo.y, c.extent.y, 1e-3f) << c.name;
        EXPECT_NEAR(hi.z - lo.z, c.extent.z, 1e-3f) << c.name;
        // The two ends cancel out only when the mesh lies evenly about the origin, as with -0.5
        // and 0.5. Height is checked for size but not for centring.
        EXPECT_NEAR(hi.x + lo.x, 0, 1e-3f) << c.name << " is centred";
        EXPECT_NEAR(hi.z + lo.z, 0, 1e-3f) << c.name << " is centred";
        for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << c.name;
    }
}

// The frame is left-handed, so a face turned to the viewer winds counter-clockwise on
// screen when its corners' cross product points away from its normal.
TEST(Meshes, NormalsAreUnitAndFacesWindTheSameWayOnEveryShape) {
    for (const ShapeCase& c : kShapes) {
        const sc::gl::MeshData m = buildMesh(c.shape, 0.2f);
        for (const auto& v : m.vertices) ASSERT_NEAR(v.normal.length(), 1, 1e-4f) << c.name;
        // Counts the triangles really compared, so a shape whose faces were all skipped as slivers
        // cannot pass.
        int checked = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const auto& a = m.vertices[m.indices[i]];
            const auto& b = m.vertices[m.indices[i + 1]];
            const auto& d = m.vertices[m.indices[i + 2]];
            // With edges (1,0,0) and (0,1,0) the cross product is (0,0,1), so the corner normals
            // must point towards -z for the triangle to pass.
            const Vec3 face = sc::cross(b.position - a.position, d.position - a.position);
            if (face.length() < 1e-6f) continue;  // a sliver at a pole
            // The sum is left unnormalised because only the sign of the dot product matters.
            const Vec3 normal = a.normal + b.normal + d.normal;
            EXPECT_LT(sc::dot(face, normal), 0) << c.name << " triangle " << i / 3;
            ++checked;
        }
        EXPECT_GT(checked, 0) << c.name;
    }
}

TEST(Meshes, TheTorusTubeFollowsItsThicknessAndSizesRoundToFewMeshes) {
    for (float thickness : {0.02f, 0.1f, 0.5f}) {
        const sc::gl::MeshData m = buildMesh(Shape::Torus, thickness);
        float lo = 1e9f, hi = -1e9f;
        for (const auto& v : m.vertices) lo = std::fmin(lo, v.position.y), hi = std::fmax(hi, v.position.y);
        EXPECT_NEAR(hi - lo, thickness, 1e-3f);
    }
    // These results fit height divided by ring width, held between 0.02 and 0.5: 0.1 / 6.4 is
    // about 0.016 and is raised to 0.02, 0.6 / 3 gives 0.2, and 5 / 1 is cut to 0.5.
    EXPECT_FLOAT_EQ(sc::gl::torusThicknessFor({6.4f, 0.1f, 6.4f}), 0.02f);
    EXPECT_FLOAT_EQ(sc::gl::torusThicknessFor({3, 0.6f, 3}), 0.2f);
    EXPECT_FLOAT_EQ(sc::gl::torusThicknessFor({1, 5, 1}), 0.5f) << "clamped to a ring that still has a hole";
    EXPECT_FLOAT_EQ(sc::gl::torusThicknessFor({0, 0, 0}), 0.02f) << "a zero size is no division by zero";
}

}  // namespace
