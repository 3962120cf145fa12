/*
 * Runs a slider down by frame time and turns each outcome into a call on the arena: timing out or
 * declining leads to Levelfailed, a completed rewarded advert to ResetCar. The reward subscription
 * is taken in onEnabled and given back in onDisabled.
 */
#include "level/slider_decrement.hpp"

#include "ads/ad_manager.hpp"
#include "core/instance_ref.hpp"
#include "level/arena_control.hpp"
#include "platform/engine.hpp"

namespace game {

void SliderDecrement::withArena(std::string_view what, void (ArenaControl::*op)()) {
    withLive(engine().service<ArenaControl>(), log(), what, [op](ArenaControl& arena) { (arena.*op)(); });
}

void SliderDecrement::onEnabled() {
    AdManagerHandle manager = AdManager::Instance();
    // Without a manager nothing can ever raise the reward; there is nothing to listen to.
    if (!manager) return;
    rewardSource_ = manager.get();
    rewardToken_ = manager->onRewardedAdComplete.add(*this, [this] { OneLifeAdd(); });
}

void SliderDecrement::onDisabled() {
    // Removes from the manager that was subscribed to, not whichever one Instance() returns by
    // now; token 0 means there is nothing to remove.
    if (AdManager* m = rewardSource_.get(); m && rewardToken_ != 0) m->onRewardedAdComplete.remove(rewardToken_);
    rewardSource_ = nullptr;
    rewardToken_ = 0;
}

void SliderDecrement::onFrame() {
    sc::Slider* bar = slider.get();
    if (!bar) return;
    // Tested before this frame's subtraction, and against 1 rather than 0: a bar starting at 5
    // lasts about 4 s of game time.
    if (bar->value() < 1) {
        withArena("GameManager.Levelfailed", &ArenaControl::Levelfailed);
        object().setActive(false);
        return;
    }
    bar->setValue(bar->value() - time().deltaTime());
}

void SliderDecrement::WatchVideoButton() {
    isWatchVideoButtonPressed = true;
    AdManager::Instance()->ShowRewardedAd();
}

void SliderDecrement::OneLifeAdd() {
    object().setActive(false);
    withArena("GameManager.ResetCar", &ArenaControl::ResetCar);
}

void SliderDecrement::NoWatchVideo() {
    if (sc::Slider* bar = slider.get()) bar->setValue(0);
    isWatchVideoButtonPressed = false;
    withArena("GameManager.Levelfailed", &ArenaControl::Levelfailed);
    object().setActive(false);
}

}  // namespace game
