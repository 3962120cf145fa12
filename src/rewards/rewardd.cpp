/*
 * Converts reward kinds to and from their content names; matching is exact, so "gold" gives no
 * kind.
 */
#include "rewards/rewardd.hpp"

namespace game {

std::string_view toString(RewardType type) { return type == RewardType::ARROW ? "ARROW" : "GOLD"; }

std::optional<RewardType> rewardTypeNamed(std::string_view name) {
    if (name == "GOLD") return RewardType::GOLD;
    if (name == "ARROW") return RewardType::ARROW;
    return std::nullopt;
}

}  // namespace game
