#pragma once
#include <string>

#include "platform/behaviour.hpp"
#include "platform/ui.hpp"
#include "rewards/rewardd.hpp"

namespace game {

// The pop-up that tells the player what a claim just paid: "Got 100 Gold" with the kind's
// icon. It stays up until its close control calls Hide.
class ClaimRewardPanel : public sc::Behaviour {
public:
    // The pop-up of the scene loaded last: set when its object is created. Reads as none
    // once that scene is gone; call through game::callInstance.
    static inline sc::Ref<ClaimRewardPanel> instance;

    // Scene data.
    sc::Ref<sc::Image> rewardIcon;
    sc::Ref<sc::Text> rewardValue;
    sc::Ref<sc::Group> cg;  // whether the pop-up catches touches
    std::string rewardGold;  // the icon pictures
    std::string rewardArrow;

    // Fills in the icon and the message for `reward` and shows the pop-up, at once.
    void Show(const Rewardd& reward);
    // Stops the pop-up catching touches, then hides it. Also done when it is created.
    void Hide();

protected:
    void onCreated() override;
};

}  // namespace game
