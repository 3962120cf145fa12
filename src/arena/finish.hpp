#pragma once
#include "platform/behaviour.hpp"

namespace game {

// On a finish volume: an object tagged "Enemy" arriving fails the level, unless the
// player has already crossed a finish.
class finish : public sc::Behaviour {
protected:
    void onTriggerEnter(sc::Collider& other) override;
};

}  // namespace game
