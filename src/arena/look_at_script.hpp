#pragma once
#include "platform/behaviour.hpp"

namespace game {

// Keeps its object's forward axis on `target`, world up as up, every frame tick.
class LookAtScript : public sc::Behaviour {
public:
    sc::Ref<sc::Object> target;

protected:
    void onFrame() override;
};

}  // namespace game
