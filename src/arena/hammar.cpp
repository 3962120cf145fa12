/*
 * Turns the object by signed speed times tick length, then checks the new yaw and flips the sign
 * below the limit.
 */
#include "arena/hammar.hpp"

#include "platform/time.hpp"

namespace game {

void hammar::ChangeDir() { _dir = -_dir; }

void hammar::onPhysicsTick() {
    object().rotate(sc::Vec3{0, time().deltaTime() * float(_dir) * _currentSpeed, 0});
    if (object().eulerAngles().y < kLowestYaw) ChangeDir();
}

}  // namespace game
