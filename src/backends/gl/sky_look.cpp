/*
 * Picks sun, ambient and fog values for a sky material. Ambient colours are first derived from the
 * sky's own colours, then a branch chosen by exact name overrides what differs; an unmatched name
 * keeps SkyLook's defaults for sun and fog.
 */
#include "backends/gl/sky_look.hpp"

namespace sc::gl {

SkyLook skyLookFor(const SkyMaterial& sky) {
    SkyLook l;
    // The sky's own light from above, the ground's bounce from below.
    auto mix = [](Color a, Color b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
    };
    // Weighted towards the horizon: zenith red 0.2 and horizon red 0.8 give 0.56.
    l.skyAmbient = mix(sky.zenith, sky.horizon, 0.6f);
    // Blue is cut more than red, which makes the bounce warmer than the horizon.
    l.groundAmbient = {sky.horizon.r * 0.6f, sky.horizon.g * 0.55f, sky.horizon.b * 0.5f, 1};
    l.ambientStrength = 0.9f;
    if (sky.name == "Sunset") {
        // Normalised because toSun has to be a unit vector.
        l.toSun = Vec3{-0.6f, 0.22f, 0.75f}.normalized();
        l.sun = {1.0f, 0.62f, 0.35f, 1};
        l.sunStrength = 1.1f;
        l.sunDiscSize = 1.6f;
        l.ambientStrength = 1.1f;
        l.fogDensity = 0.004f;
    } else if (sky.name == "Dusk") {
        l.toSun = Vec3{0.7f, 0.08f, 0.7f}.normalized();
        l.sun = {0.9f, 0.55f, 0.55f, 1};
        l.sunStrength = 0.7f;
        l.sunDiscSize = 1.3f;
        l.ambientStrength = 1.3f;
        l.fogDensity = 0.005f;
    } else if (sky.name == "Overcast") {
        l.toSun = Vec3{0.2f, 0.9f, 0.3f}.normalized();
        l.sun = {0.9f, 0.92f, 0.95f, 1};
        l.sunStrength = 0.4f;
        l.sunDiscSize = 0;
        l.ambientStrength = 1.2f;
        l.fogDensity = 0.006f;
    } else if (sky.name == "Night") {
        // Moonlight: cold, low and weak, with a pale disc.
        l.toSun = Vec3{-0.4f, 0.6f, 0.55f}.normalized();
        l.sun = {0.6f, 0.7f, 1.0f, 1};
        l.sunStrength = 0.6f;
        l.sunDiscSize = 0.8f;
        // Fixed ambient colours replace the ones derived from the sky above.
        l.skyAmbient = {0.45f, 0.5f, 0.7f, 1};
        l.groundAmbient = {0.2f, 0.2f, 0.25f, 1};
        l.ambientStrength = 0.9f;
        l.fogDensity = 0.004f;
    }
    return l;
}

}  // namespace sc::gl
