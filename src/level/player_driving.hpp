#pragma once
#include "level/route_driver.hpp"
#include "platform/behaviour.hpp"
#include "platform/vehicle.hpp"

namespace game {

// The player's pedals and wheel from the keys and pad buttons bound to them (the on-screen
// controls press the default keys): throttle, brake and, once stopped, reverse, steering
// that ramps in and out at the player's rates and turns less at speed (the pad's stick
// steers in proportion instead), the handbrake. Stands aside while the car's RouteDriver is
// enabled (the autopilot drives then).
class PlayerDriving : public sc::Behaviour {
protected:
    void onPhysicsTick() override;

private:
    bool pulledHandbrake_ = false;
    float keySteer_ = 0;  // how far the held keys have turned the wheel, -1 .. 1
    sc::Ref<sc::CarController> car_;
    sc::Ref<RouteDriver> autopilot_;
};

}  // namespace game
