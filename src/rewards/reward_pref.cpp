#include "rewards/reward_pref.hpp"

#include <string>

namespace game {

void RewardPref::SetRewardData(int32_t day, int32_t currentStreak, const Rewardd& reward) {
    if (auto* label = dayText.get()) label->text = "Day " + std::to_string(int64_t{day} + 1);
    if (auto* icon = rewardIcon.get()) icon->sprite = reward.type == RewardType::GOLD ? rewardGold : rewardArrow;
    if (auto* amount = rewardValue.get()) amount->text = std::to_string(reward.value);
    if (auto* back = background.get()) back->color = day == currentStreak ? currentStreakColor : defaultColor;
}

}  // namespace game
