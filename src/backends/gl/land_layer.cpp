#include "backends/gl/land_layer.hpp"

#include <algorithm>
#include <cmath>

namespace sc::gl {

namespace {

constexpr size_t kChunkCells = 24;

}  // namespace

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
    if (w < 2 || n < 2) return;

    // The terrain: position, normal, colour a vertex.
    std::vector<float> vertices;
    vertices.reserve(w * n * 9);
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < w; ++i) {
            const Vec3 nrm = land.normalAt(i, k);
            const Color c = land.colours[k * w + i];
            vertices.insert(vertices.end(),
                            {land.xs[i], land.heights[k * w + i], land.zs[k], nrm.x, nrm.y, nrm.z, c.r, c.g, c.b});
        }
    std::vector<uint32_t> indices;
    for (size_t k0 = 0; k0 + 1 < n; k0 += kChunkCells)
        for (size_t i0 = 0; i0 + 1 < w; i0 += kChunkCells) {
            Chunk chunk;
            chunk.offset = indices.size() * sizeof(uint32_t);
            Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            for (size_t k = k0; k < std::min(k0 + kChunkCells, n - 1); ++k)
                for (size_t i = i0; i < std::min(i0 + kChunkCells, w - 1); ++i) {
                    const uint32_t a = uint32_t(k * w + i), b = a + 1, c = a + uint32_t(w), d = c + 1;
                    // Seen from above, in the game's left-handed frame.
                    indices.insert(indices.end(), {a, c, b, b, c, d});
                    for (uint32_t v : {a, d}) {
                        const Vec3 p{vertices[v * 9], vertices[v * 9 + 1], vertices[v * 9 + 2]};
                        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
                    }
                }
            chunk.count = GLsizei(indices.size() - chunk.offset / sizeof(uint32_t));
            // Heights inside a chunk may rise above its corners: the whole chunk's span.
            for (size_t k = k0; k <= std::min(k0 + kChunkCells, n - 1); ++k)
                for (size_t i = i0; i <= std::min(i0 + kChunkCells, w - 1); ++i) {
                    lo.y = std::min(lo.y, land.heights[k * w + i]);
                    hi.y = std::max(hi.y, land.heights[k * w + i]);
                }
            chunk.centre = (lo + hi) * 0.5f;
            chunk.radius = (hi - lo).length() * 0.5f + 1;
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
    glGenBuffers(1, &terrainIbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, terrainIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);

    // The water: one sheet over the whole land, hidden under it but in the valleys.
    const bool valleys = std::any_of(land.heights.begin(), land.heights.end(), [&](float h) { return h < land.waterLevel; });
    if (valleys) {
        const float y = land.waterLevel, x0 = land.min.x, x1 = land.max.x, z0 = land.min.z, z1 = land.max.z;
        const float sheet[] = {x0, y, z0, x0, y, z1, x1, y, z0, x1, y, z1};
        glGenVertexArrays(1, &waterVao_);
        glBindVertexArray(waterVao_);
        glGenBuffers(1, &waterVbo_);
        glBindBuffer(GL_ARRAY_BUFFER, waterVbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof sheet, sheet, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    }
    glBindVertexArray(0);

    // The scenery and the supports, one mesh per kind that the land has.
    auto add = [&](const SceneryInstance& s) {
        Kind& kind = kinds_[size_t(s.kind)];
        if (!kind.mesh.uploaded()) kind.mesh.upload(sceneryMesh(s.kind, theme));
        kind.instances.push_back(Instance::of(s.position, Quat::euler(0, s.yaw, 0), s.scale, s.tint));
        kind.bounds.push_back({s.position + Vec3{0, s.height * 0.5f, 0}, std::hypot(s.radius, s.height * 0.5f)});
    };
    for (const SceneryInstance& s : land.scenery) add(s);
    for (const SceneryInstance& s : land.supports) add(s);
}

int LandLayer::drawTerrain(const Frustum& view) const {
    if (!terrainVao_) return 0;
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
    for (const Chunk& c : chunks_)
        if (view.sphereVisible(c.centre, c.radius)) {
            counts.push_back(c.count);
            offsets.push_back(reinterpret_cast<const void*>(c.offset));
        }
    if (counts.empty()) return 0;
    glBindVertexArray(terrainVao_);
    glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(), GLsizei(counts.size()));
    return int(counts.size());
}

bool LandLayer::drawWater() const {
    if (!waterVao_) return false;
    glBindVertexArray(waterVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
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
            // Big things (mesas, towers) are seen from further away than a fence.
            if (d2 > limit2 * std::max(1.0f, b.radius / 6) || !view.sphereVisible(b.centre, b.radius)) continue;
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
