#pragma once
#include <epoxy/gl.h>

#include <array>
#include <vector>

#include "backends/gl/frustum.hpp"
#include "backends/gl/gpu_mesh.hpp"
#include "backends/gl/land.hpp"

namespace sc::gl {


// A level's land on the GPU: the terrain in chunks (those in view drawn in one call), the
// water's sheet, and one instanced mesh per kind of scenery with its instances.
class LandLayer {
public:
    ~LandLayer() { release(); }
    void upload(const Land& land, const Theme& theme);
    void release();
    bool empty() const { return terrainVao_ == 0; }
    const Land& land() const { return land_; }

    // The terrain chunks in view, each the coarser the further it is from `eye` (a cell
    // spanning at most `detail` of the distance to it), in one call (the caller has the
    // terrain program bound); returns the chunks drawn.
    int drawTerrain(const Frustum& view, Vec3 eye, float detail) const;
    // The water's sheet (the caller has the water program bound), false when there is none.
    bool drawWater() const;
    // The scenery in view and within `distance` of `eye`, nearest first, through vertex
    // array `slot` (0 the eye's view, 1 the sun's): one draw per kind. Adds to `draws` and
    // returns the instances drawn.
    int drawScenery(const Frustum& view, Vec3 eye, float distance, int slot, int& draws);

private:
    static constexpr size_t kLevels = 4;  // every cell, every 2nd, 4th and 8th
    struct Chunk {
        Vec3 centre;
        float radius = 0;
        float cell = 1;  // metres between its vertices
        struct {
            GLsizei count = 0;
            size_t offset = 0;  // bytes into the index buffer
        } lod[kLevels];
    };
    struct Kind {
        GpuMesh mesh;
        std::vector<Instance> instances;
        std::vector<Sphere> bounds;
    };
    Land land_;
    GLuint terrainVao_ = 0, terrainVbo_ = 0, terrainIbo_ = 0;
    GLuint waterVao_ = 0, waterVbo_ = 0;
    GLsizei waterVertices_ = 0;
    std::vector<Chunk> chunks_;
    std::array<Kind, kSceneryKinds> kinds_;
    std::vector<Instance> visible_;
    std::vector<std::pair<float, uint32_t>> order_;
};

}  // namespace sc::gl
