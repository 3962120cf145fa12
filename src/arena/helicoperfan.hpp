#pragma once
#include "platform/behaviour.hpp"

namespace game {

// A rotor: `speed` degrees about its local Y axis every frame tick, with no time factor,
// so it keeps turning while the game is paused.
class helicoperfan : public sc::Behaviour {
public:
    float speed = 3;  // degrees per frame tick

protected:
    void onFrame() override;
};

}  // namespace game
