#pragma once
#include <filesystem>

#include <nlohmann/json_fwd.hpp>

namespace game {

// What each stunt is worth and when a move counts as one; read from data/stunts.json so
// the scoring can be tuned without a build.
struct StuntRules {
    struct Points {
        int airPerSecond = 100;  // per second of game time with no wheel on the ground
        int jumpPerMetre = 5;    // per metre from take-off to landing, measured flat
        int flip = 500;          // per full turn about the car's own side axis
        int roll = 400;          // per full turn about its own length
        int spin = 300;          // per full turn about its own vertical axis
        int cleanLanding = 250;
        int nearMiss = 200;
        int star = 50;
    } points;
    float minAirSeconds = 0.5f;        // shorter hops over bumps are not jumps
    float cleanLandingSeconds = 0.3f;  // from the first wheel down to all four, upright
    float uprightDegrees = 30;         // the most the car's roof may lean off vertical then
    float nearMissMetres = 1.0f;       // how close a moving hazard must come without touching
    float calloutSeconds = 1.2f;       // real seconds each callout stays on the HUD

    // Throws ContentError naming the file, the field and what was expected (unknown
    // fields included, so a misspelt tuning is never silently ignored).
    static StuntRules read(const std::filesystem::path& file, const nlohmann::json& doc);
    static StuntRules load(const std::filesystem::path& file);
};

// contentDir/stunts.json.
std::filesystem::path stuntRulesFile(const std::filesystem::path& contentDir);

}  // namespace game
