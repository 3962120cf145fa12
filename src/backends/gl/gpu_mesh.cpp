/*
 * Keeps a coloured mesh in GPU buffers and draws many copies of it in one call. Instance::of()
 * packs a placement into the layout that upload() describes to the vertex arrays; draw() then
 * refills one slot's instance buffer and issues the draw. The calls need a current GL context,
 * with upload() before draw(), and release() before another upload().
 */
#include "backends/gl/gpu_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sc::gl {

Instance Instance::of(Vec3 position, Quat rotation, Vec3 s, Color color) {
    Instance in;
    const Mat4 model = Mat4::trs(position, rotation, s);
    std::copy(model.m.begin(), model.m.end(), in.model);
    in.color[0] = color.r, in.color[1] = color.g, in.color[2] = color.b, in.color[3] = color.a;
    // Scale 2 gives 0.25; a scale of almost nothing gives 0 instead of dividing by zero.
    auto inv2 = [](float k) { return std::fabs(k) > 1e-6f ? 1.0f / (k * k) : 0.0f; };
    in.invScale2[0] = inv2(s.x), in.invScale2[1] = inv2(s.y), in.invScale2[2] = inv2(s.z);
    return in;
}

void GpuMesh::upload(const ColouredMesh& data) {
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(ColouredVertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    indexCount = GLsizei(data.indices.size());
    for (int slot = 0; slot < 2; ++slot) {
        glGenVertexArrays(1, &vao[slot]);
        glBindVertexArray(vao[slot]);
        // An attribute pointer records the buffer bound at the time of the call, so the vertices
        // are bound again here: the previous round left its instance buffer bound.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColouredVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ColouredVertex),
                              reinterpret_cast<void*>(offsetof(ColouredVertex, normal)));
        glEnableVertexAttribArray(8);
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(ColouredVertex),
                              reinterpret_cast<void*>(offsetof(ColouredVertex, color)));
        // The index buffer binding belongs to the vertex array, so each of the two needs its own.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glGenBuffers(1, &instances[slot]);
        glBindBuffer(GL_ARRAY_BUFFER, instances[slot]);
        // A matrix attribute fills four locations of four floats, 16 bytes apart.
        for (int c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(GLuint(2 + c));
            glVertexAttribPointer(GLuint(2 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(offsetof(Instance, model) + size_t(c) * 4 * sizeof(float)));
            // Divisor 1 steps the attribute once per instance, not per vertex.
            glVertexAttribDivisor(GLuint(2 + c), 1);
        }
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, color)));
        glVertexAttribDivisor(6, 1);
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, invScale2)));
        glVertexAttribDivisor(7, 1);
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, surface)));
        glVertexAttribDivisor(9, 1);
    }
    glBindVertexArray(0);
}

void GpuMesh::release() {
    // The reset at the end clears vbo, so a second call does nothing.
    if (!vbo) return;
    glDeleteVertexArrays(2, vao);
    glDeleteBuffers(2, instances);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    *this = GpuMesh{};
}

int GpuMesh::draw(int slot, const std::vector<Instance>& list) const {
    if (list.empty() || !vbo) return 0;
    glBindVertexArray(vao[slot]);
    glBindBuffer(GL_ARRAY_BUFFER, instances[slot]);
    // Replacing the whole store lets the driver hand out new memory while an earlier draw still
    // reads the old.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(Instance)), list.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(list.size()));
    return int(list.size());
}

}  // namespace sc::gl
