#pragma once
#include "platform/behaviour.hpp"

namespace game {

// A pendulum swinging about its own horizontal (X) axis, on the physics tick, between 0°
// and maxLimit: it reverses when its local X or Y Euler angle reads above maxLimit (below
// 0° the X angle reads near 360°; past 90° the Y angle reads 180°).
class hammar2 : public sc::Behaviour {
public:
    float _currentSpeed = 22;  // degrees per second of game time
    int maxLimit = 80;         // degrees

    void ChangeDir();
    int dir() const { return _dir; }

protected:
    void onPhysicsTick() override;

private:
    int _dir = 1;
};

}  // namespace game
