#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "backends/gl/view.hpp"
#include "platform/engine.hpp"

namespace sc::gl {

// What the last frame cost the GPU side: draw calls, instances and particles drawn.
struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int shadowInstances = 0;
    int particles = 0;
};

struct RendererOptions {
    int shadowMapSize = 2048;  // texels per side; 0 switches shadows off
    float shadowRadius = 45;   // m around the focus the shadow map covers
};

// Draws the world of an engine with OpenGL 3.3 core: every object's Visual as a lit mesh
// (one instanced draw per mesh for the opaque ones, one for the translucent ones), the
// sky as a gradient dome with its sun, sun shadows around the car the camera follows,
// distance fog towards the horizon, the particles of the active emitters in one batch and
// the nitro's vignette. Needs a current context; every GL object is made in the constructor.
class WorldRenderer {
public:
    explicit WorldRenderer(RendererOptions options = {});
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // Draws one frame into the bound framebuffer of fbWidth x fbHeight pixels. Particles
    // move on the engine's game time (they stand still in a pause and slow down in a jump)
    // and the opening shots on its real time, so a picture taken after N frames is the same
    // however fast they ran.
    void draw(const Engine& engine, int fbWidth, int fbHeight);
    // Keeps track of the game between drawn frames (the automation interface runs many
    // frames per picture): call after every engine frame.
    // A camera of the viewer's own in place of the game's (a replay's orbit or trackside
    // shot): given the shot the game would show, the one to draw; none keeps the game's.
    void setViewOverride(std::function<std::optional<ViewPoint>(const ViewPoint&)> view) { viewOverride_ = std::move(view); }
    // The level shown already played its opening shots (a replay sought to a later moment):
    // the live camera from now on.
    void skipOpening(const Engine& engine);
    void observe(const Engine& engine);
    const RenderStats& stats() const { return stats_; }
    const ViewPoint& lastView() const { return lastView_; }

    // Ends the opening shots of a level now on screen (the player pressed a key).
    void skipIntro();
    // The nitro's screen-edge glow, 0 .. 1; the app fades it in while the nitro burns.
    void setVignette(float strength) { vignette_ = strength; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    ViewPoint lastView_;
    float vignette_ = 0;
    double lastGameTime_ = -1;
    std::function<std::optional<ViewPoint>(const ViewPoint&)> viewOverride_;
};

}  // namespace sc::gl
