/*
 * Adds claimed amounts to one saved coin total and shows that total in two texts. Gold and arrows
 * share a key, so both adders go through credit, which saves the sum and then refreshes both texts
 * from the saved value.
 */
#include "rewards/manager_for_rewards.hpp"

#include <algorithm>
#include <limits>

#include "core/pref_keys.hpp"
#include "platform/engine.hpp"

namespace game {

void ManagerForRewards::onCreated() { instance.reset(this); }

void ManagerForRewards::onStart() {
    if (!goldText || !arrowsText) log().warning("ManagerForRewards: no gold or arrows text in the scene data");
    refresh();
}

int32_t ManagerForRewards::Gold() const { return prefs().getInt(keys::totalEarning); }

int32_t ManagerForRewards::Arrows() const { return prefs().getInt(keys::totalEarning); }

void ManagerForRewards::AddGold(int32_t amount) { credit(amount); }

void ManagerForRewards::AddArrows(int32_t amount) { credit(amount); }

void ManagerForRewards::credit(int32_t amount) {
    // Added in 64 bits, because a 32-bit sum could overflow: 2,147,483,600 + 100 gives
    // 2,147,483,700, which is cut to 2,147,483,647 before it is saved.
    const int64_t sum = int64_t{prefs().getInt(keys::totalEarning)} + amount;
    prefs().setInt(keys::totalEarning, static_cast<int32_t>(std::clamp<int64_t>(
                                           sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    refresh();
}

// "N0": whole numbers with the culture's thousands separators.
void ManagerForRewards::refresh() {
    const sc::Culture& culture = engine().culture();
    if (auto* text = goldText.get()) text->text = culture.formatNumber(Gold());
    if (auto* text = arrowsText.get()) text->text = culture.formatNumber(Arrows());
}

}  // namespace game
