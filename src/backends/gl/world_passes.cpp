/*
 * Builds the world's shader programs and draws its passes. frameFor works out the camera and haze
 * of a WorldFrame; the caller adds the sun and shadow fields before a pass reads them. The passes
 * share OpenGL state and so depend on their order: useLitProgram leaves the shadow map on unit 0
 * for drawLand, drawSky loosens the depth test and drawWater tightens it again. Depth writes stay
 * off from the sky onwards, until the caller turns them back on.
 */
#include "backends/gl/world_passes.hpp"

#include <algorithm>
#include <cmath>

#include "backends/gl/material_textures.hpp"
#include "backends/gl/shaders.hpp"
#include "backends/gl/sky_textures.hpp"
#include "backends/gl/uniforms.hpp"

namespace sc::gl {

void WorldPrograms::make() {
    lit = linkProgram(shaders::kLitVertex, shaders::kLitFragment, "lit");
    depth = linkProgram(shaders::kDepthVertex, shaders::kDepthFragment, "shadow");
    sky = linkProgram(shaders::kScreenVertex, shaders::kSkyFragment, "sky");
    terrain = linkProgram(shaders::kTerrainVertex, shaders::kTerrainFragment, "terrain");
    scenery = linkProgram(shaders::kSceneryVertex, shaders::kSceneryFragment, "scenery");
    water = linkProgram(shaders::kWaterVertex, shaders::kWaterFragment, "water");
    vignette = linkProgram(shaders::kScreenVertex, shaders::kVignetteFragment, "vignette");
    glGenVertexArrays(1, &emptyVao);
    noise = makeNoiseTexture();
    dressing = makeMaterialTextures();
    // A sampler object overrides the filtering and comparison settings of the texture on its unit,
    // so one shadow map can be read in two ways without changing the texture.
    glGenSamplers(1, &unfilteredShadow);
    glSamplerParameteri(unfilteredShadow, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(unfilteredShadow, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(unfilteredShadow, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glSamplerParameteri(unfilteredShadow, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Lookups outside the map return depth 1, which passes the less-or-equal comparison: land
    // beyond the sun's box counts as lit.
    const float white[4] = {1, 1, 1, 1};
    glSamplerParameterfv(unfilteredShadow, GL_TEXTURE_BORDER_COLOR, white);
    // A new sampler object has comparison off, and a shadow lookup in a shader is undefined
    // without it.
    glSamplerParameteri(unfilteredShadow, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(unfilteredShadow, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

// OpenGL ignores the name 0 in these calls, and the reset at the end zeroes every name, so a
// second call deletes nothing.
void WorldPrograms::release() {
    glDeleteTextures(1, &noise);
    glDeleteTextures(1, &dressing);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteSamplers(1, &unfilteredShadow);
    for (GLuint p : {lit, depth, sky, terrain, scenery, water, vignette}) glDeleteProgram(p);
    *this = {};
}

// Leaves sun, shadows, shadowTexels and shadowTexture at their defaults for the caller to fill.
// The theme and quality are kept as pointers and must outlive the frame; fbHeight must not be
// zero.
WorldFrame frameFor(const ViewPoint& view, const Theme& theme, const QualitySettings& quality, int fbWidth,
                    int fbHeight, double gameTime) {
    WorldFrame f;
    f.view = view;
    f.theme = &theme;
    f.quality = &quality;
    f.time = float(gameTime);
    f.aspect = float(fbWidth) / float(fbHeight);
    f.tanHalf = std::tan(view.fieldOfView * 0.5f * kDegToRad);
    // The nearer limit wins: a camera reaching 2000 with a draw distance of 500 gets 500, and a
    // haze density of at least 1.9 / 500 = 0.0038.
    const float farZ = std::min(view.farZ, quality.drawDistance);
    // Thick enough that what the far plane cuts has faded into the haze.
    f.fogDensity = std::max(theme.look.fogDensity, 1.9f / farZ);
    // The sky takes this same colour for its horizon, so land lost in the haze merges with the sky
    // behind it.
    f.fog = toLinear(theme.horizon);
    f.viewProj = Mat4::perspective(view.fieldOfView, f.aspect, view.nearZ, farZ) * Mat4::view(view.eye, view.rotation);
    return f;
}

// glUniform calls act on the program in use, so p must already be bound. A name the program does
// not have yields location -1, which OpenGL ignores; that lets one list serve several programs.
void setLight(GLuint p, const WorldFrame& f) {
    const SkyLook& look = f.look();
    uniformMat(p, "uViewProj", f.viewProj);
    uniformMat(p, "uShadowMatrix", f.sun.shadowMatrix());
    uniform1(p, "uShadowOn", f.shadows ? 1.0f : 0.0f);
    // One texel as a fraction of the map's side, 1/2048 for a side of 2048. The max avoids a
    // division by zero when there is no map.
    uniform1(p, "uShadowTexel", 1.0f / float(std::max(1, f.shadowTexels)));
    uniform1(p, "uShadowTaps", float(f.quality->shadowTaps));
    uniform3(p, "uToSun", look.toSun);
    // The colour is made linear before the strength multiplies it, so the strength itself is not
    // squared: 0.5 at strength 2 gives 0.25 * 2 = 0.5.
    uniform3(p, "uSun", toLinear(look.sun) * look.sunStrength);
    uniform3(p, "uSkyAmbient", toLinear(look.skyAmbient) * look.ambientStrength);
    uniform3(p, "uGroundAmbient", toLinear(look.groundAmbient) * look.ambientStrength);
    uniform3(p, "uFog", f.fog);
    uniform1(p, "uFogDensity", f.fogDensity);
    uniform3(p, "uEye", f.view.eye);
    uniform1(p, "uExposure", f.theme->exposure);
    sampler(p, "uShadowMap", 0);
}

namespace {

// Normals pushed this far off a surface before the shadow map is looked up, m: no acne on
// faces the sun grazes.
float shadowNormalOffset(const WorldFrame& f) {
    // The sun's box is two radii wide, so a radius of 60 over 2048 texels makes a texel about
    // 0.059 m and the offset about 0.088 m. A coarser map pushes further.
    const float texel = 2 * f.sun.radius / float(std::max(1, f.shadowTexels));
    return 1.5f * texel;
}

}  // namespace

void useLitProgram(const WorldPrograms& programs, const WorldFrame& f) {
    const GLuint lit = programs.lit;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, f.shadowTexture);
    glUseProgram(lit);
    setLight(lit, f);
    uniform1(lit, "uShadowNormalOffset", shadowNormalOffset(f));
    // The shadow map, albedo and material array each have a unit of their own, because samplers of
    // different types may not share one within a program.
    sampler(lit, "uAlbedo", 2);
    sampler(lit, "uMaterials", 3);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D_ARRAY, programs.dressing);
    // Unit 0 is made active again because later code binds the shadow map without choosing a unit.
    glActiveTexture(GL_TEXTURE0);
}

void drawLand(const WorldPrograms& programs, const WorldFrame& f, LandLayer& land, RenderStats& stats) {
    if (land.empty()) return;
    const QualitySettings& q = *f.quality;
    // The override holds for both the scenery and the terrain. It has to be unbound at the end, or
    // the meshes drawn later would read the shadow map through it too.
    if (!q.landShadowsFiltered) glBindSampler(0, programs.unfilteredShadow);
    int draws = 0;
    glEnable(GL_CULL_FACE);
    glUseProgram(programs.scenery);
    setLight(programs.scenery, f);
    uniform1(programs.scenery, "uShadowNormalOffset", shadowNormalOffset(f));
    // Scenery and terrain are both culled against this one frustum, taken from the frame's own
    // matrix.
    const Frustum eyeFrustum(f.viewProj);
    stats.scenery = land.drawScenery(eyeFrustum, f.view.eye, q.sceneryDistance, 0, draws);
    stats.instances += stats.scenery;
    stats.drawCalls += draws;

    const GLuint terrain = programs.terrain;
    // The terrain is drawn from both sides, unlike the scenery, and culling stays off afterwards.
    glDisable(GL_CULL_FACE);
    glUseProgram(terrain);
    setLight(terrain, f);
    uniform1(terrain, "uDetail", q.groundDetail ? 1.0f : 0.0f);
    uniform1(terrain, "uGrid", f.theme->gridLines ? 1.0f : 0.0f);
    uniform3(terrain, "uGridColour", toLinear(f.theme->accent2) * 0.9f);
    sampler(terrain, "uNoise", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, programs.noise);
    glActiveTexture(GL_TEXTURE0);
    stats.terrainChunks = land.drawTerrain(eyeFrustum, f.view.eye, q.terrainDetail);
    // Terrain counts as one draw call however many chunks are in view, and as none when there are
    // none.
    if (stats.terrainChunks) ++stats.drawCalls;
    glBindSampler(0, 0);
}

void drawSky(const WorldPrograms& programs, const WorldFrame& f, RenderStats& stats) {
    const GLuint sky = programs.sky;
    const SkyLook& look = f.look();
    const Theme& theme = *f.theme;
    const Quat rot = f.view.rotation;
    // A fragment on the far plane has exactly the depth the buffer was cleared to, so GL_LESS
    // would reject the sky everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky);
    // The right and up vectors are scaled to reach the screen's edges at distance 1 along forward:
    // for 60 degrees at 16:9, up is 0.577 long and right 1.026.
    uniform3(sky, "uRight", rot * Vec3::right() * (f.tanHalf * f.aspect));
    uniform3(sky, "uUp", rot * Vec3::up() * f.tanHalf);
    uniform3(sky, "uForward", rot * Vec3::forward());
    uniform3(sky, "uZenith", toLinear(theme.zenith));
    uniform3(sky, "uHorizon", f.fog);
    uniform3(sky, "uToSun", look.toSun);
    uniform3(sky, "uSun", toLinear(look.sun));
    uniform1(sky, "uSunDisc", look.sunDiscSize);
    uniform1(sky, "uGlow", f.quality->bloom > 0 ? 1.0f : 0.35f);
    uniform3(sky, "uCloud", toLinear(theme.cloud));
    uniform1(sky, "uCloudCover", theme.cloudCover);
    uniform1(sky, "uCloudLayers", float(f.quality->cloudLayers));
    uniform1(sky, "uNight", theme.nightSky ? 1.0f : 0.0f);
    uniform1(sky, "uTime", f.time);
    // The theme's exposure is left out here, unlike on the land and water, so it does not shift
    // the sky's colours.
    uniform1(sky, "uExposure", 1.0f);
    sampler(sky, "uNoise", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, programs.noise);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(programs.emptyVao);
    // Three vertices with no buffers behind them; the empty vertex array is bound because a core
    // profile refuses to draw without one.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

void drawWater(const WorldPrograms& programs, const WorldFrame& f, const LandLayer& land, RenderStats& stats) {
    const GLuint water = programs.water;
    const SkyLook& look = f.look();
    const Theme& theme = *f.theme;
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The sheet is tested against the opaque depth but writes none, so see-through things drawn
    // later are not cut off where they lie below it.
    glDepthMask(GL_FALSE);
    glUseProgram(water);
    uniformMat(water, "uViewProj", f.viewProj);
    uniform3(water, "uEye", f.view.eye);
    uniform3(water, "uWater", toLinear(theme.water));
    // Half zenith and half horizon, an even mix of the sky's two colours.
    uniform3(water, "uSkyTint", toLinear(theme.zenith) * 0.5f + f.fog * 0.5f);
    uniform3(water, "uFog", f.fog);
    uniform1(water, "uFogDensity", f.fogDensity);
    uniform3(water, "uToSun", look.toSun);
    uniform3(water, "uSun", toLinear(look.sun) * look.sunStrength);
    uniform1(water, "uTime", f.time);
    uniform1(water, "uExposure", theme.exposure);
    if (land.drawWater()) ++stats.drawCalls;
}

// Sets no blending of its own, so it relies on the state the earlier passes leave. A strength of
// 0.001 or less skips the full-screen draw, and anything above 1 counts as 1.
void drawVignette(const WorldPrograms& programs, const WorldFrame& f, float strength, RenderStats& stats) {
    if (strength <= 0.001f) return;
    // The triangle lies over the whole picture, so the world's depth must not hide parts of it.
    glDisable(GL_DEPTH_TEST);
    glUseProgram(programs.vignette);
    uniform1(programs.vignette, "uStrength", std::min(strength, 1.0f));
    uniform1(programs.vignette, "uAspect", f.aspect);
    glBindVertexArray(programs.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

}  // namespace sc::gl
