#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine.hpp"

namespace sc::gl {

// A box in the world: centre, rotation and half its edge lengths, metres.
struct SiteBox {
    Vec3 centre;
    Quat rotation;
    Vec3 half{0.5f, 0.5f, 0.5f};

    // The box's corner furthest along -Y.. +Y: the lowest and highest points it reaches.
    float bottom() const;
    float top() const;
    // Whether the horizontal point (x, z) lies over or under the box, grown by `margin`.
    bool coversXZ(float x, float z, float margin = 0) const;
    // Whether a world point lies inside the box grown by `margin`.
    bool contains(Vec3 p, float margin = 0) const;
};

// A gap in the road: from the lip of its jump to the deck beyond, on the centre line.
struct SiteGap {
    Vec3 from, to;
    float width = 12;
};

// What the land of a level is made from, read off the level's objects: the road the car
// drives on (every solid still box with a look), the volumes it must pass through, the
// props that move over the road, the gaps it jumps, where it starts and finishes and the
// net under it all. Plain data, so the land can be built and checked without a window.
struct WorldSite {
    uint64_t identity = 0;  // changes when another level is shown; 0: no level
    uint32_t seed = 0;      // from the scene and the level: the same level, the same land
    bool timed = false;     // a timed level ("GamePlay")
    std::vector<SiteBox> roads;
    std::vector<SiteBox> triggers;  // every trigger volume but the net
    std::vector<SiteBox> props;     // colliders of things that move (hazards, boxes)
    std::vector<SiteGap> gaps;
    std::optional<SiteBox> failNet;
    std::optional<Vec3> start, finish;
    Vec3 startForward{0, 0, 1}, finishForward{0, 0, 1};
    float roadWidth = 12;
};

// The active level of the loaded scene: found by its one "gameover" net. A scene without
// one (the menus) has no site: identity 0.
WorldSite readSite(const Engine& engine);
// The object of the level whose net is `net` (the net's grandparent, or the nearest
// ancestor there is).
const Object* levelOf(const Object& net);
// Cheap to call every frame: the identity readSite would give (0 without a level).
uint64_t siteIdentity(const Object* net);

}  // namespace sc::gl
