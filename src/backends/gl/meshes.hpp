#pragma once
#include <cstdint>
#include <vector>

#include "platform/object.hpp"

namespace sc::gl {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

// A triangle list of one primitive, sized to fill the unit box [-0.5, 0.5]^3 the way a
// Visual's `size` scales it. Triangles wind counter-clockwise seen from outside.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

// The primitive of a shape: box, sphere (diameter 1), capsule and cylinder standing along
// Y, a plane facing up at y = 0, a ramp rising towards +Z, a wedge with its ridge along Z
// and a torus lying in the XZ plane. `torusThickness` is the tube's diameter as a share
// of the outer diameter (a torus of size {6.4, 0.1, 6.4} is 0.1 / 6.4), 0.02 to 0.5.
MeshData buildMesh(Shape shape, float torusThickness = 0.2f);

// A five-pointed star facing +Z with one point up, its facets rising to a ridge at the
// centre of both faces (depth 1 in the unit box: a Visual's size.z is its thickness).
MeshData buildStarMesh();

// A torus's thickness share for a Visual size, rounded so a few meshes serve every torus.
float torusThicknessFor(Vec3 size);

}  // namespace sc::gl
