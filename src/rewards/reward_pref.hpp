#pragma once
#include <cstdint>
#include <string>

#include "platform/behaviour.hpp"
#include "platform/ui.hpp"
#include "rewards/rewardd.hpp"

namespace game {

// One day cell of the daily reward grid: the day label, the amount, the kind icon, and a
// background that marks the next claimable day. The cells are copies of a template in
// the scene data, made by DailyRewardds.
class RewardPref : public sc::Behaviour {
public:
    // Scene data.
    sc::Ref<sc::Image> background;
    sc::Color defaultColor = sc::Color::white();
    sc::Color currentStreakColor = sc::Color::white();
    sc::Ref<sc::Text> dayText;
    sc::Ref<sc::Text> rewardValue;
    sc::Ref<sc::Image> rewardIcon;
    std::string rewardGold;   // the icon pictures
    std::string rewardArrow;

    // Fills the cell for the 0-based `day`; it is the highlighted one when `day` equals
    // `currentStreak`.
    void SetRewardData(int32_t day, int32_t currentStreak, const Rewardd& reward);

private:
    bool warned_ = false;  // missing scene data is told once
};

}  // namespace game
