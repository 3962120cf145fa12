#pragma once
#include <epoxy/gl.h>

#include <vector>

#include "backends/gl/mat4.hpp"
#include "backends/gl/scenery_meshes.hpp"

namespace sc::gl {

// One instance of a mesh: its model matrix, colour, 1 / scale² (turns the mesh's
// normals into world normals without an inverse per vertex) and its surface: the layer of
// the dressing materials, how it is laid on, its glow and its gloss (all 0: the colour).
struct Instance {
    float model[16];
    float color[4];
    float invScale2[3];
    float surface[4] = {0, 0, 0, 0};

    static Instance of(Vec3 position, Quat rotation, Vec3 scale, Color color);
};
static_assert(sizeof(Instance) == 27 * sizeof(float));

// A mesh in GPU buffers, drawn instanced: vertex attributes 0 position, 1 normal, 8 colour
// and its use; per instance 2-5 the model matrix, 6 the colour, 7 1 / scale², 9 the surface.
// Two vertex arrays share the vertices, each with an instance buffer of its own, so one
// frame can draw the mesh twice (opaque and see-through, or the eye's and the sun's view)
// without waiting on the buffer of the first draw.
struct GpuMesh {
    GLuint vao[2] = {0, 0};
    GLuint vbo = 0, ibo = 0;
    GLuint instances[2] = {0, 0};
    GLsizei indexCount = 0;

    void upload(const ColouredMesh& mesh);
    void release();
    // Draws `list` through vertex array `slot`; returns the instances drawn.
    int draw(int slot, const std::vector<Instance>& list) const;
    bool uploaded() const { return vbo != 0; }
};

}  // namespace sc::gl
