#pragma once
#include <cstdint>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/prefab.hpp"
#include "platform/ui.hpp"
#include "rewards/claim_rules.hpp"
#include "rewards/reward_pref.hpp"
#include "rewards/rewardd.hpp"

namespace game {

// The daily reward screen: a grid of day cells with the next claimable day highlighted,
// a claim button and a status line. A claim is allowed once `claimCoolDown` hours have
// passed since the last one and pays that day's reward; claims no more than
// `claimDeadLine` hours apart advance the streak through the cycle, a later one finds it
// back at day 1. The streak ("currentStreak") and the last claim ("lastClaimedTime", UTC,
// in the culture's general date-time text) live in the saved settings, read afresh at
// every use.
class DailyRewardds : public sc::Behaviour {
public:
    // Scene data.
    sc::Ref<sc::Text> status;
    sc::Ref<sc::Button> claimBtn;  // calls ClaimReward
    sc::Prefab<RewardPref> rewardPref;  // the day cell template
    sc::Ref<sc::Object> rewardsGrid;   // the layout parent of the day cells
    std::vector<Rewardd> rewardds;      // entry i is day i + 1
    int32_t maxStreakCount = 8;         // days in the cycle, and day cells
    float claimCoolDown = 0.016666668f;  // hours (one minute)
    float claimDeadLine = 0.033333335f;  // hours (two minutes)

    // The claim button.
    void ClaimReward();

    // Whether a claim is allowed, as of the last state update.
    bool canClaim() const { return canClaimReward; }
    // Whether a claim would be allowed now, from the saved settings alone (no writes): for
    // a badge that shows while a claim waits.
    bool claimWaiting() const;
    // The day cells made at start, in day order.
    const std::vector<sc::Ref<RewardPref>>& dayCells() const { return rewardPrefabs; }

protected:
    void onStart() override;
    void onEnabled() override;

private:
    sc::Routine Refresh();
    void StateUpdate();
    void RefreshScreen();
    // The saved streak index; one with no day in the grid is set back to 0 (day 1).
    int32_t streakOrRestart();
    claim_rules::LastClaim lastClaim() const;
    // The last claim, lapsing the streak when its text cannot be read.
    std::optional<sc::SystemTime> lastClaimOrLapse();
    int32_t daysInCycle() const;
    // Deletes the last claim and sets the streak back to day 1.
    void lapse();

    bool canClaimReward = false;
    std::vector<sc::Ref<RewardPref>> rewardPrefabs;
    sc::RoutineHandle refreshing_;
};

}  // namespace game
