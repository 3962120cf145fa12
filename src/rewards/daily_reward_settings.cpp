/*
 * Turns one JSON object into checked reward settings, stopping at the first field that breaks a
 * rule. The cycle length and the cool-down come first, because the reward list is checked against
 * the one and the deadline against the other.
 */
#include "rewards/daily_reward_settings.hpp"

#include <limits>
#include <string>

#include "core/json_content.hpp"

namespace game {

namespace {
// A year: a cool-down or deadline beyond it is a typing error, not a design.
constexpr double kMaxHours = 24.0 * 366;
constexpr int kMaxDays = 365;
}  // namespace

DailyRewardSettings DailyRewardSettings::read(const JsonReader& node) {
    DailyRewardSettings s;
    s.maxStreakCount = node.integer("maxStreakCount", 1, kMaxDays);
    s.claimCoolDown = static_cast<float>(node.number("claimCoolDown", 0, kMaxHours));
    // Tested after narrowing to float, so a positive number too small for a float, which becomes
    // 0, is refused as well; the negated form also catches NaN.
    if (!(s.claimCoolDown > 0)) node.fail("claimCoolDown", "expected a number of hours above 0");
    s.claimDeadLine = static_cast<float>(node.number("claimDeadLine", 0, kMaxHours));
    if (s.claimDeadLine < s.claimCoolDown)
        node.fail("claimDeadLine", "expected at least claimCoolDown (" + std::to_string(s.claimCoolDown) + " hours)");

    const JsonReader list = node.at("rewards");
    const size_t count = list.size();
    // More rewards than days are accepted and kept: with 8 days, 7 entries fail and 10 pass.
    if (count < static_cast<size_t>(s.maxStreakCount))
        node.fail("rewards", "expected a reward for each of the " + std::to_string(s.maxStreakCount) +
                                 " days of maxStreakCount, got " + std::to_string(count));
    for (size_t i = 0; i < count; ++i) {
        const JsonReader entry = list.at(i);
        Rewardd r;
        const std::string type = entry.string("type");
        const auto kind = rewardTypeNamed(type);
        // fail throws, so the dereference below is reached only with a known kind.
        if (!kind) entry.fail("type", "expected GOLD or ARROW, got '" + type + "'");
        r.type = *kind;
        r.value = entry.integer("value", 1, std::numeric_limits<int32_t>::max());
        r.name = entry.string("name");
        if (r.name.empty()) entry.fail("name", "expected the name shown in the pop-up");
        s.rewards.push_back(std::move(r));
    }
    return s;
}

}  // namespace game
