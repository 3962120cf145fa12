#pragma once
#include <string_view>

#include "platform/ads.hpp"
#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

class AdManager;
class ArenaControl;

// The arena's second-chance panel: a countdown bar in game time and two buttons. Watching
// the rewarded advert to its reward puts the car back on the reset anchor; declining, or
// the bar dropping below 1, fails the level again. Each way out hides the panel, so a
// reward that arrives later reaches nothing.
class SliderDecrement : public sc::Behaviour {
public:
    // Its value when the panel is shown is the start of the countdown, in seconds.
    sc::Ref<sc::Slider> slider;
    bool isWatchVideoButtonPressed = false;

    void WatchVideoButton();
    void NoWatchVideo();
    void OneLifeAdd();

protected:
    void onEnabled() override;
    void onDisabled() override;
    void onFrame() override;

private:
    // Calls the arena controller, or logs that there is none.
    void withArena(std::string_view what, void (ArenaControl::*op)());
    // The manager we subscribed to and our token, so the subscription ends with the panel.
    sc::Ref<AdManager> rewardSource_;
    sc::AdSubscription rewardToken_ = 0;
};

}  // namespace game
