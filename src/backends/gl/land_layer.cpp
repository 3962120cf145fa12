/*
 * Keeps a level's land on the GPU and draws what a view can see of it. upload() empties the layer
 * through release(), then builds the terrain in chunks with several levels of detail, a water
 * sheet over the valleys, and the scenery's instances grouped by kind. The draw calls cull by
 * bounding spheres computed at upload, and the terrain's also choose a level by distance. They
 * need the GL context that upload() ran in.
 */
#include "backends/gl/land_layer.hpp"

#include <algorithm>
#include <cmath>

namespace sc::gl {

namespace {

// Cells along a chunk's side. 24 divides by 8, the coarsest level's step, so a full chunk splits
// evenly at each level; chunks at the grid's far edges may be smaller and rely on clamping.
constexpr size_t kChunkCells = 24;
// How far the skirts of a chunk reach down, metres.
constexpr float kSkirtDepth = 8;

}  // namespace

// The names are zeroed after deletion, so a second call deletes nothing. A GL context must be
// current while there is something to delete.
void LandLayer::release() {
    if (terrainVao_) {
        glDeleteVertexArrays(1, &terrainVao_);
        glDeleteBuffers(1, &terrainVbo_);
        glDeleteBuffers(1, &terrainIbo_);
    }
    if (waterVao_) {
        glDeleteVertexArrays(1, &waterVao_);
        glDeleteBuffers(1, &waterVbo_);
    }
    terrainVao_ = terrainVbo_ = terrainIbo_ = waterVao_ = waterVbo_ = 0;
    for (Kind& k : kinds_) {
        k.mesh.release();
        k.instances.clear();
        k.bounds.clear();
    }
    chunks_.clear();
    land_ = Land{};
}

void LandLayer::upload(const Land& land, const Theme& theme) {
    release();
    land_ = land;
    const size_t w = land.xs.size(), n = land.zs.size();
    // Fewer than two rows or columns make no cell. The layer then stays empty, scenery included,
    // though land() returns the copy.
    if (w < 2 || n < 2) return;

    // The terrain in chunks, each with its own vertices (position, normal, colour), and
    // again lowered by kSkirtDepth for the skirts that hide the cracks between chunks drawn
    // coarser: a chunk's draw then reaches only the vertices it uses.
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    // Neighbouring chunks each hold a copy of the border row between them. With n = 50 the chunks
    // start at 0, 24 and 48, the last one cell deep; with n = 49 the test stops before 48, which
    // would have no cells.
    for (size_t k0 = 0; k0 + 1 < n; k0 += kChunkCells)
        for (size_t i0 = 0; i0 + 1 < w; i0 += kChunkCells) {
            Chunk chunk;
            const size_t k1 = std::min(k0 + kChunkCells, n - 1), i1 = std::min(i0 + kChunkCells, w - 1);
            const size_t cw = i1 - i0 + 1, block = cw * (k1 - k0 + 1);
            // A vertex is nine floats, so base is the chunk's first vertex in the shared buffer. A
            // full chunk has 25 * 25 = 625 vertices, and the lowered copy of vertex p is p + 625;
            // both passes below must keep the same order for that.
            const uint32_t base = uint32_t(vertices.size() / 9), skirt = uint32_t(block);
            for (int lowered = 0; lowered < 2; ++lowered)
                for (size_t k = k0; k <= k1; ++k)
                    for (size_t i = i0; i <= i1; ++i) {
                        const Vec3 nrm = land.normalAt(i, k);
                        const Color c = land.colours[k * w + i];
                        const float y = land.heights[k * w + i] - (lowered ? kSkirtDepth : 0);
                        vertices.insert(vertices.end(), {land.xs[i], y, land.zs[k], nrm.x, nrm.y, nrm.z, c.r, c.g, c.b});
                    }
            auto at = [&](size_t i, size_t k) { return base + uint32_t((k - k0) * cw + (i - i0)); };
            for (size_t level = 0; level < kLevels; ++level) {
                const size_t step = size_t(1) << level;
                chunk.lod[level].offset = indices.size() * sizeof(uint32_t);
                for (size_t k = k0; k < k1; k += step)
                    for (size_t i = i0; i < i1; i += step) {
                        // Clamped to the chunk's border: 10 cells at step 8 give quads over 0 to 8
                        // and 8 to 10.
                        const size_t ni = std::min(i + step, i1), nk = std::min(k + step, k1);
                        const uint32_t a = at(i, k), b = at(ni, k), c = at(i, nk), d = at(ni, nk);
                        indices.insert(indices.end(), {a, c, b, b, c, d});
                    }
                if (level > 0) {
                    // Skirts down from each border, at this level's steps.
                    auto edge = [&](uint32_t p, uint32_t q) {
                        indices.insert(indices.end(), {p, q, p + skirt, q, q + skirt, p + skirt});
                    };
                    for (size_t i = i0; i < i1; i += step) {
                        const size_t ni = std::min(i + step, i1);
                        edge(at(i, k0), at(ni, k0));
                        edge(at(i, k1), at(ni, k1));
                    }
                    for (size_t k = k0; k < k1; k += step) {
                        const size_t nk = std::min(k + step, k1);
                        edge(at(i0, k), at(i0, nk));
                        edge(at(i1, k), at(i1, nk));
                    }
                }
                chunk.lod[level].count = GLsizei(indices.size() - chunk.lod[level].offset / sizeof(uint32_t));
            }
            // The heights start inside out so that the first vertex sets both. The sphere round
            // this box covers the land's surface, not the skirts, with a metre to spare.
            Vec3 lo{land.xs[i0], 1e30f, land.zs[k0]}, hi{land.xs[i1], -1e30f, land.zs[k1]};
            for (size_t k = k0; k <= k1; ++k)
                for (size_t i = i0; i <= i1; ++i) {
                    lo.y = std::min(lo.y, land.heights[k * w + i]);
                    hi.y = std::max(hi.y, land.heights[k * w + i]);
                }
            chunk.centre = (lo + hi) * 0.5f;
            chunk.radius = (hi - lo).length() * 0.5f + 1;
            chunk.cell = std::max((hi.x - lo.x) / float(i1 - i0), (hi.z - lo.z) / float(k1 - k0));
            chunks_.push_back(chunk);
        }
    glGenVertexArrays(1, &terrainVao_);
    glBindVertexArray(terrainVao_);
    glGenBuffers(1, &terrainVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, terrainVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float), reinterpret_cast<void*>(size_t(a) * 3 * sizeof(float)));
    }
    // The vertex array records this binding, so it must still be bound here; drawTerrain() binds
    // nothing else.
    glGenBuffers(1, &terrainIbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, terrainIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);

    // The water: a sheet over each tile of the grid that dips under it (the valleys), so
    // the land does not hide water drawn everywhere else.
    std::vector<float> sheet;
    constexpr size_t kTile = 12;
    for (size_t k0 = 0; k0 + 1 < n; k0 += kTile)
        for (size_t i0 = 0; i0 + 1 < w; i0 += kTile) {
            const size_t k1 = std::min(k0 + kTile, n - 1), i1 = std::min(i0 + kTile, w - 1);
            // One vertex below the surface makes the whole tile wet and ends both loops. A vertex
            // exactly at the water level does not count.
            bool wet = false;
            for (size_t k = k0; k <= k1 && !wet; ++k)
                for (size_t i = i0; i <= i1 && !wet; ++i) wet = land.heights[k * w + i] < land.waterLevel;
            if (!wet) continue;
            const float y = land.waterLevel, x0 = land.xs[i0], x1 = land.xs[i1], z0 = land.zs[k0], z1 = land.zs[k1];
            sheet.insert(sheet.end(), {x0, y, z0, x0, y, z1, x1, y, z0, x1, y, z0, x0, y, z1, x1, y, z1});
        }
    waterVertices_ = GLsizei(sheet.size() / 3);
    if (waterVertices_ > 0) {
        glGenVertexArrays(1, &waterVao_);
        glBindVertexArray(waterVao_);
        glGenBuffers(1, &waterVbo_);
        glBindBuffer(GL_ARRAY_BUFFER, waterVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sheet.size() * sizeof(float)), sheet.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    }
    glBindVertexArray(0);

    // The scenery and the supports, one mesh per kind that the land has.
    auto add = [&](const SceneryInstance& s) {
        // A kind's mesh is uploaded at its first instance. bounds[i] must describe instances[i],
        // as drawScenery() uses one index for both. The position is the foot, so the sphere sits
        // half the height up: radius 3 and height 8 give a centre 4 m up and a radius of 5.
        Kind& kind = kinds_[size_t(s.kind)];
        if (!kind.mesh.uploaded()) kind.mesh.upload(sceneryMesh(s.kind, theme));
        kind.instances.push_back(Instance::of(s.position, Quat::euler(0, s.yaw, 0), s.scale, s.tint));
        kind.bounds.push_back({s.position + Vec3{0, s.height * 0.5f, 0}, std::hypot(s.radius, s.height * 0.5f)});
    };
    for (const SceneryInstance& s : land.scenery) add(s);
    for (const SceneryInstance& s : land.supports) add(s);
}

int LandLayer::drawTerrain(const Frustum& view, Vec3 eye, float detail) const {
    if (!terrainVao_) return 0;
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
    for (const Chunk& c : chunks_)
        if (view.sphereVisible(c.centre, c.radius)) {
            // Coarser with distance: a cell may span `detail` of the distance to it.
            const float d = std::max((c.centre - eye).length() - c.radius * 0.5f, 0.0f);
            // The test asks if the next level's cells would still be small enough. With cells of 2
            // m, d = 100 and detail 0.05, up to 5 m is allowed: 4 m passes, 8 m does not, so level
            // 1 is drawn.
            size_t level = 0;
            while (level + 1 < kLevels && c.cell * float(size_t(2) << level) <= d * detail) ++level;
            counts.push_back(c.lod[level].count);
            offsets.push_back(reinterpret_cast<const void*>(c.lod[level].offset));
        }
    if (counts.empty()) return 0;
    glBindVertexArray(terrainVao_);
    glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(), GLsizei(counts.size()));
    return int(counts.size());
}

bool LandLayer::drawWater() const {
    if (!waterVao_) return false;
    glBindVertexArray(waterVao_);
    glDrawArrays(GL_TRIANGLES, 0, waterVertices_);
    return true;
}

int LandLayer::drawScenery(const Frustum& view, Vec3 eye, float distance, int slot, int& draws) {
    int drawn = 0;
    const float limit2 = distance * distance;
    for (Kind& kind : kinds_) {
        if (kind.instances.empty()) continue;
        order_.clear();
        for (uint32_t i = 0; i < kind.instances.size(); ++i) {
            const Sphere& b = kind.bounds[i];
            const float d2 = (b.centre - eye).lengthSquared();
            // Big things (mesas, towers) are seen from further away than a tree, small ones
            // (fences, flags, the crowd) from nearer.
            const float reach = b.radius < 1.5f ? 0.35f : std::max(1.0f, b.radius / 6);
            // reach scales the squared distance, so the limit grows with its square root. At
            // distance 200 a radius of 24 gives reach 4 and a limit of 400 m; a radius of 1 gives
            // 0.35 and about 118 m.
            if (d2 > limit2 * reach || !view.sphereVisible(b.centre, b.radius)) continue;
            order_.emplace_back(d2, i);
        }
        if (order_.empty()) continue;
        std::sort(order_.begin(), order_.end());
        visible_.clear();
        for (const auto& [d2, i] : order_) visible_.push_back(kind.instances[i]);
        drawn += kind.mesh.draw(slot, visible_);
        ++draws;
    }
    return drawn;
}

}  // namespace sc::gl
