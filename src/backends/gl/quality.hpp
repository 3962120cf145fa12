#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "backends/gl/land.hpp"

namespace sc::gl {

// How much of the world the window draws: shadows, bloom, scenery, particles, distance.
enum class Quality { Low, Medium, High };

struct QualitySettings {
    int shadowMapSize = 1024;  // texels per side
    int shadowTaps = 1;        // filtered taps of the shadow map per pixel (1 or 4)
    // Whether the land and its scenery blend four comparisons a tap (smooth edges) or make
    // one: a software rasteriser spends a good share of a frame blending them, and most of
    // the land's shadows are far from the camera. Cars, road and props always blend.
    bool landShadowsFiltered = true;
    int bloom = 1;             // 0 off, 1 cheap (the sun's and the lights' glow), 2 full
    int cloudLayers = 2;
    bool groundDetail = true;  // the land's grain texture near the camera
    float drawDistance = 900;  // metres
    float terrainDetail = 0.05f;  // the land's cells may span this share of their distance
    float sceneryDistance = 350;  // metres a tree is drawn out to (big things further)
    float particleShare = 1;   // of every emitter's particles
    float renderScale = 1;     // of the screen's width and height the world is drawn at
    LandOptions land;
};

QualitySettings settingsFor(Quality q);

// The land a preset builds with `sceneryShare` (0 .. 1, the player's scenery density) of
// its scattered scenery kept, near and far alike.
LandOptions landFor(const QualitySettings& settings, float sceneryShare);

// "low", "medium", "high"; empty for any other name.
std::optional<Quality> qualityNamed(std::string_view name);
const char* qualityName(Quality q);

// The preset a machine can hold, from the median time of frames drawn at the medium preset
// (seconds): high when they leave most of a 60 Hz frame free, low when they miss 60 Hz.
Quality qualityForFrameTime(double medianSeconds);

}  // namespace sc::gl
