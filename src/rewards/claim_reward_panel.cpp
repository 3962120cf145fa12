#include "rewards/claim_reward_panel.hpp"

#include <string>

#include "platform/log.hpp"

namespace game {

// The pop-up is active when its scene loads, so that it registers itself, and hides at
// once: starts come a frame after the scene is built, and until then the pop-up would be
// drawn over the screen and take its touches.
void ClaimRewardPanel::onCreated() {
    instance.reset(this);
    if (!rewardIcon || !rewardValue || !cg)
        log().warning("ClaimRewardPanel: no icon, message or touch group in the scene data");
    Hide();
}

void ClaimRewardPanel::Show(const Rewardd& reward) {
    if (auto* icon = rewardIcon.get()) icon->sprite = reward.type == RewardType::GOLD ? rewardGold : rewardArrow;
    if (auto* message = rewardValue.get()) message->text = "Got " + std::to_string(reward.value) + " " + reward.name;
    object().setActive(true);
    if (auto* group = cg.get()) group->blocksTouches = true;
}

void ClaimRewardPanel::Hide() {
    if (auto* group = cg.get()) group->blocksTouches = false;
    object().setActive(false);
}

}  // namespace game
