#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// The two kinds of daily reward. Both pay into the one coin balance; they differ only in
// the icon the screen shows.
enum class RewardType { GOLD = 0, ARROW = 1 };

// What one day of the daily reward cycle pays.
struct Rewardd {
    RewardType type = RewardType::GOLD;
    int32_t value = 0;
    std::string name;  // shown after the amount in the claim pop-up
};

// "GOLD" and "ARROW", as the content files write them.
std::string_view toString(RewardType type);
std::optional<RewardType> rewardTypeNamed(std::string_view name);

}  // namespace game
