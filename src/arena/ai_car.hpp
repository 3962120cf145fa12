#pragma once
#include <vector>

#include "platform/behaviour.hpp"

namespace game {

// On the opponent car: spins its wheels and fails the player when it reaches a "Finish"
// volume before the player has crossed a finish.
class AIcar : public sc::Behaviour {
public:
    std::vector<sc::Ref<sc::Object>> wheels;
    // Degrees per frame tick about each wheel's own X axis (per frame, not per second).
    static constexpr float kWheelDegreesPerFrame = 5.0f;

protected:
    void onFrame() override;
    void onTriggerEnter(sc::Collider& other) override;
};

}  // namespace game
