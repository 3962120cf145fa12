/*
 * Tilts the object by signed speed times tick length, then compares the resulting local angles
 * with the limit to decide on a reversal.
 */
#include "arena/hammar2.hpp"

#include "platform/time.hpp"

namespace game {

void hammar2::ChangeDir() { _dir = -_dir; }

void hammar2::onPhysicsTick() {
    object().rotate(sc::Vec3{time().deltaTime() * float(_dir) * _currentSpeed, 0, 0});
    if (object().localEulerAngles().x > float(maxLimit)) ChangeDir();
    if (object().localEulerAngles().y > float(maxLimit)) ChangeDir();
}

}  // namespace game
