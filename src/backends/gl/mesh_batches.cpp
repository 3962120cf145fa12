/*
 * Groups a frame's instances by mesh and material, so that each group goes out in one instanced
 * draw call. A frame starts with clearFrame; the caller then looks up entries with meshFor, adds
 * instances to them and registers shadow casters, and the draw methods read those lists. Meshes
 * are built and uploaded at first lookup and outlive the frame. Distance sorting works inside one
 * entry, while the entries themselves follow in key order.
 */
#include "backends/gl/mesh_batches.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "backends/gl/look_models.hpp"
#include "backends/gl/meshes.hpp"
#include "backends/gl/uniforms.hpp"

namespace sc::gl {

namespace {

// Planes and rings are seen from both sides.
bool twoSided(Shape s) { return s == Shape::Plane || s == Shape::Torus; }

// Sorts indices rather than instances, because depth runs parallel to list and must keep matching
// it. Both need the same length.
void byDistance(const std::vector<Instance>& list, const std::vector<float>& depth, bool nearFirst,
                std::vector<Instance>& sorted) {
    std::vector<uint32_t> order(list.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return nearFirst ? depth[a] < depth[b] : depth[a] > depth[b]; });
    sorted.clear();
    for (uint32_t i : order) sorted.push_back(list[i]);
}

}  // namespace

void MaterialTable::bind(GLuint litProgram, uint8_t material) const {
    // An entry never set has texture 0, which turns texturing off in the shader.
    const Entry& m = entries_[material];
    uniform1(litProgram, "uTextured", m.texture ? 1.0f : 0.0f);
    uniform1(litProgram, "uUvScale", m.repeats);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m.texture);
    glActiveTexture(GL_TEXTURE0);
}

void MeshBatches::release() {
    for (auto& [key, m] : meshes_) m.gpu.release();
}

// The models' own meshes are kept under keys of their own, below every primitive's.
MeshEntry& MeshBatches::meshFor(int mesh, Vec3 size) {
    if (mesh < int(ModelMesh::Star)) {
        Visual v;
        v.shape = Shape(mesh);
        v.size = size;
        return meshFor(v);
    }
    // Star, 100, gets key -100; primitive keys start at 0, so the two can't meet.
    const int key = -mesh;
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    MeshEntry& m = meshes_[key];
    m.gpu.upload(tintedMesh(buildStarMesh()));
    return m;
}

MeshEntry& MeshBatches::meshFor(const Visual& v) {
    const float thickness = v.shape == Shape::Torus ? torusThicknessFor(v.size) : 0;
    // Thickness is at most 0.5 and so adds at most 50, well inside the 1000 between shapes.
    // Material 3, shape 2 and thickness 0 give 302000.
    const int key = int(v.material) * 100000 + static_cast<int>(v.shape) * 1000 + int(std::lround(thickness * 100));
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    // Map nodes stay put when others are inserted, so the references returned here and the
    // pointers held by casters remain valid.
    MeshEntry& m = meshes_[key];
    m.shape = v.shape;
    m.torusThickness = thickness;
    m.material = v.material;
    m.gpu.upload(tintedMesh(buildMesh(v.shape, thickness)));
    return m;
}

void MeshBatches::clearFrame() {
    for (auto& [key, m] : meshes_)
        for (int p = 0; p < 2; ++p) m.batch[p].clear(), m.depth[p].clear();
    casters_.clear();
}

uint64_t MeshBatches::stillCasterSet() const {
    uint64_t set = 0;
    // A sum doesn't depend on the order casters were added in. Positions count in eighths, so x =
    // 2.5 enters as 20, and the 1 makes every still caster change the total.
    for (const Caster& c : casters_)
        if (c.still)
            set += std::hash<const void*>{}(c.mesh) * 31 + uint64_t(std::lround(c.instance.model[12] * 8)) * 131 +
                   uint64_t(std::lround(c.instance.model[14] * 8)) * 7919 + 1;
    return set;
}

bool MeshBatches::anyMovingCaster() const {
    return std::any_of(casters_.begin(), casters_.end(), [](const Caster& c) { return !c.still; });
}

void MeshBatches::drawCasters(bool stillOnes, RenderStats& stats) {
    casterBatches_.clear();
    for (const Caster& c : casters_)
        if (c.still == stillOnes) casterBatches_[c.mesh].push_back(c.instance);
    for (auto& [mesh, list] : casterBatches_) {
        stats.shadowInstances += mesh->gpu.draw(1, list);
        ++stats.drawCalls;
    }
}

void MeshBatches::drawOpaque(GLuint litProgram, const MaterialTable& materials, RenderStats& stats) {
    // Entries without a material bind nothing themselves, so material 0 has to be current before
    // the loop and again after each textured entry.
    materials.bind(litProgram, 0);
    for (auto& [key, m] : meshes_) {
        if (m.batch[MeshEntry::Opaque].empty()) continue;
        if (twoSided(m.shape)) glDisable(GL_CULL_FACE);
        if (m.material) materials.bind(litProgram, m.material);
        byDistance(m.batch[MeshEntry::Opaque], m.depth[MeshEntry::Opaque], true, m.sorted);
        stats.instances += m.gpu.draw(0, m.sorted);
        ++stats.drawCalls;
        if (m.material) materials.bind(litProgram, 0);
        // Closed shapes rely on culling being on already when this method is entered; it is only
        // restored here.
        if (twoSided(m.shape)) glEnable(GL_CULL_FACE);
    }
}

void MeshBatches::drawSeeThrough(GLuint litProgram, const MaterialTable& materials, RenderStats& stats) {
    for (auto& [key, m] : meshes_) {
        auto& list = m.batch[MeshEntry::SeeThrough];
        if (list.empty()) continue;
        // Closed shapes show their near side only, so a see-through car reads as one
        // shell instead of a tangle of every face behind it.
        if (twoSided(m.shape))
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        if (m.material) materials.bind(litProgram, m.material);
        byDistance(list, m.depth[MeshEntry::SeeThrough], false, m.sorted);
        stats.instances += m.gpu.draw(1, m.sorted);
        ++stats.drawCalls;
        if (m.material) materials.bind(litProgram, 0);
    }
    // Culling ends up off whatever was drawn last, even with no see-through instances.
    glDisable(GL_CULL_FACE);
}

}  // namespace sc::gl
