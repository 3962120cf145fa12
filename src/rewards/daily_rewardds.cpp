/*
 * Runs the daily reward screen from two saved values, the last claim and the streak index. A
 * once-a-second routine calls StateUpdate, which works out the claim window, lapses the streak
 * when due and then redraws the button, status line and day cells. ClaimReward relies on the flag
 * the last StateUpdate left, pays through ManagerForRewards, saves the new state and updates
 * again.
 */
#include "rewards/daily_rewardds.hpp"

#include <algorithm>
#include <string>

#include "core/instance_ref.hpp"
#include "core/pref_keys.hpp"
#include "platform/engine.hpp"
#include "rewards/claim_reward_panel.hpp"
#include "rewards/manager_for_rewards.hpp"

namespace game {

namespace {
constexpr const char* kClaimText = "Claim Your Reward! ";
constexpr const char* kComeBackText = "Come back in ";
constexpr const char* kNextRewardText = " for Your Next Reward ";
}  // namespace

void DailyRewardds::onStart() {
    if (!status || !claimBtn) log().warning("DailyRewardds: no status line or claim button in the scene data");
    sc::Object* grid = rewardsGrid.get();
    if (maxStreakCount > 0 && (!rewardPref || !grid))
        log().warning("DailyRewardds: no day cell template or grid in the scene data: no day cells");
    if (static_cast<int64_t>(rewardds.size()) < maxStreakCount)
        log().warning("DailyRewardds: " + std::to_string(rewardds.size()) + " rewards for a cycle of " +
                      std::to_string(maxStreakCount) + " days");
    if (rewardPref && grid) {
        for (int32_t day = 0; day < maxStreakCount; ++day) {
            RewardPref& cell = rewardPref.instantiate(engine(), *grid);
            cell.object().setName("Day" + std::to_string(day + 1));
            rewardPrefabs.emplace_back(&cell);
        }
    }
    // Started after the cells exist, since each pass fills them.
    refreshing_ = startRoutine(Refresh());
}

// Coming back to the screen brings its status up to date at once and keeps it so: a
// screen opened again must not show the countdown it had when it was closed.
void DailyRewardds::onEnabled() {
    // Before onStart there are no cells, so the first enabling leaves the routine to onStart; one
    // that still runs is not doubled.
    if (started() && !isRunning(refreshing_)) refreshing_ = startRoutine(Refresh());
}

sc::Routine DailyRewardds::Refresh() {
    for (;;) {
        StateUpdate();
        co_await sc::WaitSeconds{1};
    }
}

// The smaller of cycle length and reward count: 8 days with 5 rewards give 5, so a streak index
// from 0 up to this limit has an entry in rewardds. A negative maxStreakCount comes through as it
// is, which is why callers test for <= 0.
int32_t DailyRewardds::daysInCycle() const {
    return static_cast<int32_t>(std::min<int64_t>(maxStreakCount, static_cast<int64_t>(rewardds.size())));
}

claim_rules::LastClaim DailyRewardds::lastClaim() const {
    return claim_rules::readLastClaim(prefs(), engine().culture());
}

std::optional<sc::SystemTime> DailyRewardds::lastClaimOrLapse() {
    const claim_rules::LastClaim last = lastClaim();
    if (last.unreadable) {
        // Most likely written under another device language that we do not know: the claim
        // moment is lost, and the kindest reading is a lapsed streak with a claim allowed.
        log().warning("DailyRewardds: lastClaimedTime '" + last.text +
                      "' is not a date and time any known culture reads: the streak starts again at day 1");
        // Deleting the text also keeps the warning from coming back on the next pass.
        lapse();
    }
    // None after an unreadable text, which window() then takes as NeverClaimed.
    return last.moment;
}

void DailyRewardds::lapse() {
    // One transaction for both keys, so an old streak is not left saved without its claim moment.
    prefs().transaction([&] {
        prefs().deleteKey(keys::lastClaimedTime);
        prefs().setInt(keys::currentStreak, 0);
    });
}

int32_t DailyRewardds::streakOrRestart() {
    const int32_t saved = prefs().getInt(keys::currentStreak);
    const int32_t days = daysInCycle();
    // Without days no index is valid: 0 is returned and the saved value stays. With 5 days, 0 to 4
    // pass, while 5 or -1 is written back as 0.
    if (days <= 0 || (saved >= 0 && saved < days)) return days <= 0 ? 0 : saved;
    log().warning("DailyRewardds: currentStreak " + std::to_string(saved) +
                  " has no day in the reward grid: the streak starts again at day 1");
    prefs().setInt(keys::currentStreak, 0);
    return 0;
}

bool DailyRewardds::claimWaiting() const {
    const claim_rules::LastClaim last = lastClaim();
    // The screen's next pass would lapse such a text and allow the claim, so the answer here
    // agrees with it without writing.
    if (last.unreadable) return true;
    return claim_rules::claimAllowed(claim_rules::window(last.moment, engine().clock().utcNow(),
                                                         claim_rules::hours(claimCoolDown),
                                                         claim_rules::hours(claimDeadLine)));
}

void DailyRewardds::StateUpdate() {
    // Allowed unless the cool-down says otherwise: NeverClaimed, Open and Lapsed leave it true.
    canClaimReward = true;
    const std::optional<sc::SystemTime> last = lastClaimOrLapse();
    const claim_rules::Window w = claim_rules::window(last, engine().clock().utcNow(), claim_rules::hours(claimCoolDown),
                                                      claim_rules::hours(claimDeadLine));
    if (w == claim_rules::Window::Lapsed) {
        // Deletes the claim moment too, so later passes find NeverClaimed and do not lapse again.
        lapse();
    } else if (w == claim_rules::Window::CoolingDown) {
        canClaimReward = false;
    }
    RefreshScreen();
}

void DailyRewardds::RefreshScreen() {
    if (auto* button = claimBtn.get()) button->interactable = canClaimReward;
    if (auto* line = status.get()) {
        if (canClaimReward) {
            line->text = kClaimText;
        } else {
            const std::optional<sc::SystemTime> last = lastClaim().moment;
            const sc::SystemTime now = engine().clock().utcNow();
            // With a one-minute cool-down and a claim 20 seconds ago, 40 seconds are left and the
            // line shows 00:00:40. The clock is read again after the window check, so the rest can
            // already be below zero; countdown shows that as zeros.
            const claim_rules::Duration left =
                last ? *last + claim_rules::hours(claimCoolDown) - now : claim_rules::Duration::zero();
            line->text = std::string(kComeBackText) + claim_rules::countdown(left) + kNextRewardText;
        }
    }
    const int32_t streak = streakOrRestart();
    // Stops at the shorter list, as cells and rewards can differ in number.
    for (size_t day = 0; day < rewardPrefabs.size() && day < rewardds.size(); ++day)
        if (auto* cell = rewardPrefabs[day].get())
            cell->SetRewardData(static_cast<int32_t>(day), streak, rewardds[day]);
}

void DailyRewardds::ClaimReward() {
    if (!canClaimReward) return;
    if (daysInCycle() <= 0) {
        log().warning("DailyRewardds.ClaimReward: the scene data gives no reward days");
        return;
    }
    // Without the wallet the reward could not be paid: nothing is claimed, nothing is lost.
    ManagerForRewards* wallet = ManagerForRewards::instance.get();
    if (!wallet) {
        log().info("DailyRewardds.ClaimReward skipped: no live instance of ManagerForRewards");
        return;
    }
    const int32_t streak = streakOrRestart();
    // The index is in range: streakOrRestart keeps it below daysInCycle(), which is above 0 here.
    const Rewardd reward = rewardds[static_cast<size_t>(streak)];
    // The coins, the claim moment and the next day are one event: saved together or not at all.
    prefs().transaction([&] {
        if (reward.type == RewardType::ARROW)
            wallet->AddArrows(reward.value);
        else if (reward.type == RewardType::GOLD)
            wallet->AddGold(reward.value);
        claim_rules::writeLastClaim(prefs(), engine().culture(), engine().clock().utcNow());
        // With 8 days, index 7 wraps to 0. The divisor cannot be 0, because daysInCycle() above 0
        // means maxStreakCount is too.
        prefs().setInt(keys::currentStreak, (streak + 1) % maxStreakCount);
    });
    callInstance(ClaimRewardPanel::instance, log(), "ClaimRewardPanel.Show", &ClaimRewardPanel::Show, reward);
    // Done at once, so the button and countdown follow the new claim without waiting for the
    // routine's next pass.
    StateUpdate();
}

}  // namespace game
