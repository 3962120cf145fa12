#pragma once
#include <cstdint>
#include <vector>

#include "backends/gl/world_site.hpp"
#include "backends/gl/world_theme.hpp"

namespace sc::gl {

// How much of the land a preset builds.
struct LandOptions {
    float sceneryDensity = 1;     // share of the scattered scenery kept
    float sceneryReach = 200;     // metres from the road the scattering goes out to
    float farDensity = 0;         // scattering beyond the reach, share (far detail)
};

// One thing standing on the land: a kind's mesh turned by `yaw` degrees, scaled, tinted.
struct SceneryInstance {
    SceneryKind kind = SceneryKind::Rock;
    Vec3 position;   // where it stands on the ground, world
    float yaw = 0;   // degrees
    Vec3 scale{1, 1, 1};
    Color tint{1, 1, 1, 1};
    float radius = 1;  // of its footprint, metres (scaled)
    float height = 1;  // from its foot, metres (scaled)
};

// A level's land: a height grid under and around the track out to a ring of mountains,
// water in the valleys under the gaps, the scenery scattered on it and the supports under
// the raised road. Made from the site and its seed alone: the same level, the same land.
struct Land {
    // The grid: vertex (i, k) stands at (xs[i], height, zs[k]); rows of xs.size().
    std::vector<float> xs, zs;
    std::vector<float> heights;
    std::vector<Color> colours;
    float ground = 0;       // the flat land beside the road, metres
    float waterLevel = 0;   // the water's surface, under the land except in the valleys
    std::vector<SceneryInstance> scenery;
    std::vector<SceneryInstance> supports;
    Vec3 min, max;          // of the grid

    float heightAt(float x, float z) const;  // of the grid, between its vertices
    Vec3 normalAt(size_t i, size_t k) const;
};

// Empty when the site has no road.
Land buildLand(const WorldSite& site, const Theme& theme, const LandOptions& options = {});

// Footprint radius and height of a kind at scale 1, metres.
float sceneryRadius(SceneryKind kind);
float sceneryHeight(SceneryKind kind);

}  // namespace sc::gl
