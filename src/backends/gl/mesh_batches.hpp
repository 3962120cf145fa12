#pragma once
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "backends/gl/gpu_mesh.hpp"
#include "backends/gl/render_stats.hpp"
#include "platform/object.hpp"

namespace sc::gl {

// One mesh of the Visuals with a material, and this frame's instances of it.
struct MeshEntry {
    enum Pass { Opaque = 0, SeeThrough = 1 };
    GpuMesh gpu;
    Shape shape = Shape::Box;
    float torusThickness = 0;
    uint8_t material = 0;
    std::vector<Instance> batch[2];  // by Pass
    std::vector<float> depth[2];     // squared eye distance of each instance, for sorting
    std::vector<Instance> sorted;

    void add(Pass pass, const Instance& instance, float eyeDistance2) {
        batch[pass].push_back(instance);
        depth[pass].push_back(eyeDistance2);
    }
};

// What Visual::material 1 .. 255 looks like: a texture (not owned) and its repeats a metre.
class MaterialTable {
public:
    void set(uint8_t material, GLuint texture, float repeatsPerMetre) { entries_[material] = {texture, repeatsPerMetre}; }
    // Sets the lit program's (in use) texture uniforms for `material` and binds its texture
    // on unit 2, leaving unit 0 active.
    void bind(GLuint litProgram, uint8_t material) const;

private:
    struct Entry {
        GLuint texture = 0;
        float repeats = 1;
    };
    std::array<Entry, 256> entries_{};
};

// Every mesh the scene's visuals and models are drawn with (made on first use, kept), each
// with this frame's instances, and this frame's casters of the sun's shadow.
class MeshBatches {
public:
    ~MeshBatches() { release(); }
    void release();
    // A model part's mesh: a primitive, or one of the models' own (`mesh` a ModelMesh).
    MeshEntry& meshFor(int mesh, Vec3 size);
    MeshEntry& meshFor(const Visual& v);
    // A new frame: no instances, no casters.
    void clearFrame();
    void addCaster(MeshEntry& mesh, const Instance& instance, bool still) { casters_.push_back({&mesh, instance, still}); }

    // A hash of the still casters and where they stand, and whether any caster moves.
    uint64_t stillCasterSet() const;
    bool anyMovingCaster() const;
    // The still or the moving casters into the bound depth map, one draw per mesh.
    void drawCasters(bool stillOnes, RenderStats& stats);
    // The opaque instances near first (the depth test then skips the shading of what they
    // hide), one draw per mesh, through the lit program (in use, its light set).
    void drawOpaque(GLuint litProgram, const MaterialTable& materials, RenderStats& stats);
    // The see-through instances far first (they blend over what is behind them).
    void drawSeeThrough(GLuint litProgram, const MaterialTable& materials, RenderStats& stats);

private:
    struct Caster {
        MeshEntry* mesh;
        Instance instance;
        bool still;
    };
    std::map<int, MeshEntry> meshes_;  // by shape, tori also by thickness, and material
    std::vector<Caster> casters_;
    std::unordered_map<MeshEntry*, std::vector<Instance>> casterBatches_;
};

}  // namespace sc::gl
