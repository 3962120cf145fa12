#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "backends/gl/quality.hpp"
#include "backends/gl/render_stats.hpp"
#include "backends/gl/view.hpp"
#include "platform/engine.hpp"

namespace sc::gl {

struct RendererOptions {
    Quality quality = Quality::Medium;
    int shadowMapSize = -1;    // texels per side, 0 switches shadows off; -1: the preset's
    float shadowRadius = 45;   // m around the focus the sharpest shadows cover
    float renderScale = -1;    // of the screen's width and height the world is drawn at; -1: the preset's
    float sceneryShare = 1;    // of the preset's scattered scenery a level's land keeps (the player's density)
    Color clearColor{0, 0, 0, 1};  // what a pixel the world leaves undrawn shows
};

// Draws the world of an engine with OpenGL 3.3 core, pass by pass:
//  1. the sun's shadow map: the still things drawn again only when the sun's box moves
//     (or one of them moves), the moving ones over a copy of it every frame;
//  2. opaque meshes, one instanced draw per mesh and material, near first;
//  3. the level's land (read off its objects when a level shows): scenery and supports,
//     one instanced draw per kind, then the terrain's chunks in view;
//  4. the sky dome at the far plane, only where nothing else was drawn;
//  5. water and see-through meshes, far first;
//  6. particles;  7. screen effects (the nitro's vignette).
// Each pass is a function of its own (sun_shadow, mesh_batches, world_passes); draw() only
// gathers the frame and runs them in this order.
// Needs a current context; every GL object is made in the constructor or when a level's
// land is first shown.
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
    // A camera of the viewer's own in place of the game's (a replay's orbit or trackside
    // shot): given the shot the game would show, the one to draw; none keeps the game's.
    void setViewOverride(std::function<std::optional<ViewPoint>(const ViewPoint&)> view) { viewOverride_ = std::move(view); }
    // The level shown already played its opening shots (a replay sought to a later moment):
    // the live camera from now on.
    void skipOpening(const Engine& engine);
    // Keeps track of the game between drawn frames (the automation interface runs many
    // frames per picture): call after every engine frame.
    void observe(const Engine& engine);
    const RenderStats& stats() const { return stats_; }
    const ViewPoint& lastView() const { return lastView_; }

    // Ends the opening shots of a level now on screen (the player pressed a key).
    void skipIntro();
    // The nitro's screen-edge glow, 0 .. 1; the app fades it in while the nitro burns.
    void setVignette(float strength) { vignette_ = strength; }
    // Whether a hard landing shakes the camera for a moment (on unless a setting says not).
    void setCameraShake(bool on) { cameraShake_ = on; }
    bool cameraShake() const { return cameraShake_; }
    // While held, the world is seen from the last shot whose car was over the road (a
    // level's failure and second chance show the level, not the car falling below it).
    void setHoldView(bool hold) { holdView_ = hold; }
    // Another preset from the next frame on (the land is built again for its scenery).
    void setQuality(Quality quality);
    Quality quality() const;
    const QualitySettings& settings() const;
    // Waits until the GPU has drawn everything asked of it (for measuring frames).
    void finish();

    // What Visual::material `material` (1 .. 255) looks like: a GL texture (mipmapped,
    // repeating; the renderer does not own it) multiplying the colour, `repeatsPerMetre`
    // times a metre on each face. 0 puts the plain colour back.
    void setMaterialTexture(uint8_t material, unsigned texture, float repeatsPerMetre = 1);

private:
    // The shot of this frame: the game's, held or overridden, shaken by a hard landing.
    ViewPoint shotToDraw(const Engine& engine, double gameTime);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    ViewPoint lastView_;
    float vignette_ = 0;
    bool cameraShake_ = true;
    bool holdView_ = false;
    double lastGameTime_ = -1;
    std::function<std::optional<ViewPoint>(const ViewPoint&)> viewOverride_;
};

}  // namespace sc::gl
