#pragma once
#include <string>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/vehicle.hpp"

namespace game {

// On the player's car: tells a player whose car is stuck how to get going again. When the
// car has moved less than `stuckDistance` in `stuckSeconds` of held throttle, or has lain
// on its roof or side for `tippedSeconds`, `hint` shows "Press R to reset": the reset's
// bound key, or its pad button as printed on the pad in use when a pad drives ("Press Y
// to reset", "Press Triangle to reset"). It goes away once the car moves or stands on its
// wheels again. It never resets the car itself: what a reset costs is the level's rule.
class StuckCarHint : public sc::Behaviour {
public:
    sc::Ref<sc::Object> hint;

    static constexpr float stuckDistance = 1;  // m
    static constexpr float stuckSeconds = 4;   // s of game time with the throttle held
    static constexpr float tippedSeconds = 2;  // s of game time on the roof or a side
    // The car's up axis this far from the world's (cosine) and it lies on its roof or side.
    static constexpr float tippedCosine = 0.5f;
    static constexpr const char* keyboardText = "Press R to reset";  // with the default keys

    // The hint's text for the player's reset binding.
    std::string text();

    bool showing() const { return showing_; }

protected:
    void onPhysicsTick() override;
    void onDisabled() override;

private:
    void show(bool on);

    sc::Ref<sc::CarController> car_;
    sc::Vec3 anchor_{};
    bool anchored_ = false;
    float heldSeconds_ = 0, tippedFor_ = 0;
    bool showing_ = false;
};

}  // namespace game
