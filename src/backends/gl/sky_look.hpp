#pragma once
#include <string_view>

#include "platform/camera.hpp"

namespace sc::gl {

// How a sky lights the world: where the sun stands, its colour and strength, the ambient
// light from above and below, and how thick the air is. Colours are sRGB like the scene's.
struct SkyLook {
    Vec3 toSun{0.35f, 0.8f, -0.45f};  // unit vector towards the sun
    Color sun{1.0f, 0.96f, 0.88f, 1};
    float sunStrength = 1.0f;
    float sunDiscSize = 1.0f;  // 0 hides the disc
    Color skyAmbient{0.55f, 0.65f, 0.8f, 1};
    Color groundAmbient{0.35f, 0.32f, 0.28f, 1};
    float ambientStrength = 0.55f;
    float fogDensity = 0.0035f;  // 1/m
};

// The look of a sky material by its name ("Day", "Sunset", "Dusk", "Overcast", "Night");
// any other name (the menu's default sky) looks like a clear day.
SkyLook skyLookFor(const SkyMaterial& sky);

}  // namespace sc::gl
