#pragma once
#include <cmath>

#include "stunts/medal_rules.hpp"

// Medal times from an author time. The time-attack rules own how medals are given; this
// stand-in computes the same default thresholds for the levels the editor writes, and is
// the one place to join with them.
namespace game {

struct MedalTimes {
    float gold = 0, silver = 0, bronze = 0;  // seconds: a run at or under a time earns it
    bool operator==(const MedalTimes&) const = default;
};

// The medal rule's own factors (MedalRules' defaults, which data/medals.json ships with).
inline const float kStandInGoldFactor = static_cast<float>(MedalRules{}.gold);
inline const float kStandInSilverFactor = static_cast<float>(MedalRules{}.silver);
inline const float kStandInBronzeFactor = static_cast<float>(MedalRules{}.bronze);

// Rounded to hundredths of a second, as times are shown.
inline MedalTimes standInMedalTimes(float authorTime) {
    auto round = [](float t) { return std::round(t * 100.0f) / 100.0f; };
    return {round(authorTime * kStandInGoldFactor), round(authorTime * kStandInSilverFactor),
            round(authorTime * kStandInBronzeFactor)};
}

}  // namespace game
