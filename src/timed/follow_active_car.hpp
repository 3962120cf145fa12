#pragma once
#include "platform/behaviour.hpp"

namespace game {

// Points the following camera's controller at the level's car whenever the camera comes
// on (the car is chosen when the level starts), unless the level is over.
class FollowActiveCar : public sc::Behaviour {
protected:
    void onEnabled() override;
};

}  // namespace game
