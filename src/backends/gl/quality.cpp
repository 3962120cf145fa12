/*
 * Maps the three quality presets to concrete render settings and to and from their names, and
 * picks a preset from a measured frame time. The functions are pure: they keep no state and return
 * new values.
 */
#include "backends/gl/quality.hpp"

#include <algorithm>

namespace sc::gl {

QualitySettings settingsFor(Quality q) {
    // Land options that a case does not set keep the defaults of LandOptions.
    QualitySettings s;
    switch (q) {
        case Quality::Low:
            // A scale of 0.75 on both sides leaves 0.5625 of the pixels to shade.
            s.shadowMapSize = 512, s.shadowTaps = 1, s.landShadowsFiltered = false, s.renderScale = 0.75f, s.bloom = 0, s.cloudLayers = 1, s.groundDetail = false;
            s.drawDistance = 600, s.terrainDetail = 0.4f, s.sceneryDistance = 180, s.particleShare = 0.25f;
            s.land.sceneryDensity = 0.6f, s.land.sceneryReach = 60, s.land.farDensity = 0;
            break;
        case Quality::Medium:
            s.shadowMapSize = 1024, s.shadowTaps = 1, s.landShadowsFiltered = false, s.renderScale = 0.75f, s.bloom = 1, s.cloudLayers = 2, s.groundDetail = false;
            s.drawDistance = 1100, s.terrainDetail = 0.2f, s.sceneryDistance = 320, s.particleShare = 1;
            s.land.sceneryDensity = 1, s.land.sceneryReach = 200, s.land.farDensity = 0;
            break;
        case Quality::High:
            s.shadowMapSize = 2048, s.shadowTaps = 4, s.landShadowsFiltered = true, s.renderScale = 1, s.bloom = 2, s.cloudLayers = 2, s.groundDetail = true;
            s.drawDistance = 1500, s.terrainDetail = 0.08f, s.sceneryDistance = 600, s.particleShare = 1.5f;
            s.land.sceneryDensity = 1, s.land.sceneryReach = 200, s.land.farDensity = 0.35f;
            break;
    }
    return s;
}

LandOptions landFor(const QualitySettings& settings, float sceneryShare) {
    const float share = std::clamp(sceneryShare, 0.0f, 1.0f);
    // Works on a copy, so the preset stays whole. High with a share of 0.5 gets densities of 0.5
    // and 0.175; a far density of 0 stays 0 at any share.
    LandOptions land = settings.land;
    land.sceneryDensity *= share;
    land.farDensity *= share;
    return land;
}

std::optional<Quality> qualityNamed(std::string_view name) {
    // The match is exact and case-sensitive, and accepts just what qualityName() returns for the
    // three presets.
    if (name == "low") return Quality::Low;
    if (name == "medium") return Quality::Medium;
    if (name == "high") return Quality::High;
    return std::nullopt;
}

const char* qualityName(Quality q) {
    switch (q) {
        case Quality::Low: return "low";
        case Quality::Medium: return "medium";
        case Quality::High: return "high";
    }
    return "medium";
}

Quality qualityForFrameTime(double medianSeconds) {
    // High draws the whole picture with filtered shadows: nearly twice medium's frame.
    if (medianSeconds <= 1.0 / 200) return Quality::High;
    // 1/75 s is about 13.3 ms, which leaves some room below the 16.7 ms of a 60 Hz frame. A median
    // of 8 ms gives Medium, 15 ms gives Low.
    if (medianSeconds <= 1.0 / 75) return Quality::Medium;
    return Quality::Low;
}

}  // namespace sc::gl
