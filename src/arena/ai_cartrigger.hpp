#pragma once
#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

// On the opponent car: the player's race position, "1st" until the opponent reaches a
// finish before the player, then "2nd" for good.
class AIcartrigger : public sc::Behaviour {
public:
    sc::Ref<sc::Text> positiontxt;

protected:
    void onStart() override;
    void onTriggerEnter(sc::Collider& other) override;
};

}  // namespace game
