#pragma once
#include "platform/behaviour.hpp"

namespace game {

// A car's short exhaust flash.
class CarParticles : public sc::Behaviour {
public:
    sc::Ref<sc::Object> exhaustEffect1;
    sc::Ref<sc::Object> exhaustEffect2;

    static constexpr float kBurstSeconds = 0.3f;  // game time

    // Both effects on, and off again 0.3 s of game time later.
    void CarBrust();

private:
    sc::Routine burst();
};

}  // namespace game
