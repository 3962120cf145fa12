#pragma once
#include <epoxy/gl.h>

#include "backends/gl/land_layer.hpp"
#include "backends/gl/mat4.hpp"
#include "backends/gl/quality.hpp"
#include "backends/gl/render_stats.hpp"
#include "backends/gl/sky_look.hpp"
#include "backends/gl/sun_shadow.hpp"
#include "backends/gl/view.hpp"
#include "backends/gl/world_theme.hpp"

namespace sc::gl {

// The world's shader programs and the small textures and arrays they share. Needs a
// current context.
struct WorldPrograms {
    GLuint lit = 0, depth = 0, sky = 0, terrain = 0, scenery = 0, water = 0, vignette = 0;
    GLuint emptyVao = 0;  // for the passes that draw one triangle over the screen
    GLuint noise = 0;     // the sky's clouds and the land's grain
    GLuint dressing = 0;  // the texture array of the dressing materials
    GLuint unfilteredShadow = 0;  // a sampler of the shadow map making one comparison a tap

    void make();
    void release();
};

// What every pass of one frame shares: the camera's view, the theme's light and haze, the
// sun's shadow.
struct WorldFrame {
    ViewPoint view;
    float aspect = 1;
    float tanHalf = 1;  // of half the vertical field of view
    Mat4 viewProj;
    const Theme* theme = nullptr;
    const QualitySettings* quality = nullptr;
    float time = 0;     // the game's, s
    Vec3 fog;           // linear, the horizon's
    float fogDensity = 0;
    SunBox sun;
    bool shadows = false;
    int shadowTexels = 0;  // a side of the map, 0 none
    GLuint shadowTexture = 0;

    const SkyLook& look() const { return theme->look; }
};

// The camera's matrices and the haze for a frame of fbWidth x fbHeight.
WorldFrame frameFor(const ViewPoint& view, const Theme& theme, const QualitySettings& quality, int fbWidth,
                    int fbHeight, double gameTime);

// Sets the light of `frame` (sun, ambient, haze, shadow map on unit 0) on a lit, scenery or
// terrain program in use.
void setLight(GLuint program, const WorldFrame& frame);
// Binds the lit program with its light and textures for the meshes' passes.
void useLitProgram(const WorldPrograms& programs, const WorldFrame& frame);
// The level's land: its scenery and supports, one instanced draw per kind, then the
// terrain's chunks in view.
void drawLand(const WorldPrograms& programs, const WorldFrame& frame, LandLayer& land, RenderStats& stats);
// The sky dome, after everything opaque, at the far plane: only the pixels nothing covers
// are shaded.
void drawSky(const WorldPrograms& programs, const WorldFrame& frame, RenderStats& stats);
// The water's sheet, blended; leaves blending on for the see-through meshes.
void drawWater(const WorldPrograms& programs, const WorldFrame& frame, const LandLayer& land, RenderStats& stats);
// The nitro's glow at the screen's edges, `strength` 0 .. 1.
void drawVignette(const WorldPrograms& programs, const WorldFrame& frame, float strength, RenderStats& stats);

}  // namespace sc::gl
