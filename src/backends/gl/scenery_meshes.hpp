#pragma once
#include <cstdint>
#include <vector>

#include "backends/gl/meshes.hpp"
#include "backends/gl/world_theme.hpp"

namespace sc::gl {

// A vertex with its own colour. `color[3]` says how the colour is used: 0 lit as it is,
// 1 lit and tinted by the instance's colour, 2 glowing as it is, 3 glowing and tinted.
struct ColouredVertex {
    Vec3 position;
    Vec3 normal;
    float color[4];
};

struct ColouredMesh {
    std::vector<ColouredVertex> vertices;
    std::vector<uint32_t> indices;
};

// A primitive of the Visuals, every vertex tinted by the instance's colour.
ColouredMesh tintedMesh(const MeshData& mesh);

// A kind of scenery in a theme's colours, low-poly, standing on y = 0 (its foot at the
// origin, facing +Z), in metres at scale 1.
ColouredMesh sceneryMesh(SceneryKind kind, const Theme& theme);

}  // namespace sc::gl
