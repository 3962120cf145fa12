#pragma once
#include "platform/behaviour.hpp"
#include "rewards/daily_rewardds.hpp"

namespace game {

// Shows `badge` (on the control that opens the daily reward screen) while a claim waits
// there, looking once a second of game time while its object is active. It only reads:
// lapsing the streak is the screen's business.
class ClaimWaitingBadge : public sc::Behaviour {
public:
    // Scene data.
    sc::Ref<sc::Object> badge;
    sc::Ref<DailyRewardds> screen;  // whose rules and values it follows

protected:
    void onEnabled() override;

private:
    sc::Routine Watch();
    void look();
};

}  // namespace game
