#pragma once
#include <cstdint>
#include <vector>

#include "rewards/rewardd.hpp"

namespace game {

class JsonReader;

// The numbers a designer tunes for the daily reward screen ("dailyReward" in
// data/frontend.json). Without a file the behaviour's own defaults apply.
struct DailyRewardSettings {
    int32_t maxStreakCount = 8;  // days in the cycle
    float claimCoolDown = 24;    // hours from a claim to the next
    float claimDeadLine = 48;    // hours from a claim until the streak lapses
    std::vector<Rewardd> rewards;  // entry i is day i + 1

    // Reads and checks the object: at least one day, a reward for every day of the cycle,
    // a cool-down above 0 and a deadline not below it, kinds GOLD or ARROW, amounts above
    // 0 and names that are not empty. Throws ContentError naming the field.
    static DailyRewardSettings read(const JsonReader& node);
};

}  // namespace game
