#pragma once
#include "platform/behaviour.hpp"

namespace game {

// A hammer swinging about its own vertical axis, on the physics tick. It reverses whenever
// its world yaw reads below 190°, so placed with a yaw in [190°, 360°) it sweeps that band
// back and forth (passing 360° reads as a small angle, which reverses it too).
class hammar : public sc::Behaviour {
public:
    float _currentSpeed = 22;  // degrees per second of game time

    static constexpr float kLowestYaw = 190;

    // Reverses the swing (for the scene's animation events).
    void ChangeDir();
    int dir() const { return _dir; }

protected:
    void onPhysicsTick() override;

private:
    int _dir = 1;
};

}  // namespace game
