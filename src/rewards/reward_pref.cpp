/*
 * Fills one day cell from a day index, the streak and a reward, skipping parts the scene data
 * lacks.
 */
#include "rewards/reward_pref.hpp"

#include <string>

#include "platform/log.hpp"

namespace game {

void RewardPref::SetRewardData(int32_t day, int32_t currentStreak, const Rewardd& reward) {
    // Cells are filled again at every screen refresh; without the flag this would be logged each
    // time.
    if (!warned_ && (!background || !dayText || !rewardValue || !rewardIcon)) {
        warned_ = true;
        log().warning("RewardPref '" + object().path() + "': a background, day, amount or icon is missing in the scene data");
    }
    // Widened before adding 1, so no day can overflow.
    if (auto* label = dayText.get()) label->text = "Day " + std::to_string(int64_t{day} + 1);
    if (auto* icon = rewardIcon.get()) icon->sprite = reward.type == RewardType::GOLD ? rewardGold : rewardArrow;
    if (auto* amount = rewardValue.get()) amount->text = std::to_string(reward.value);
    if (auto* back = background.get()) back->color = day == currentStreak ? currentStreakColor : defaultColor;
}

}  // namespace game
