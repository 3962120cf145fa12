#pragma once

namespace sc::gl {

// What the last frame cost the GPU side: draw calls, instances and particles drawn.
struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int shadowInstances = 0;
    int particles = 0;
    int scenery = 0;          // scenery and supports drawn
    int terrainChunks = 0;
    bool shadowRedrawn = false;  // the sun's map of still things was drawn again this frame
};

}  // namespace sc::gl
