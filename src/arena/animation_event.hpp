#pragma once
#include <functional>
#include <string>

#include "platform/behaviour.hpp"

namespace game {

// Stands in for an animation clip's event: `delay` seconds of game time after its object
// is shown, it runs `call` (described by `description` for the scene map).
class AnimationEvent : public sc::Behaviour {
public:
    std::string description;
    std::function<void()> call;
    float delay = 0;

protected:
    void onEnabled() override;

private:
    sc::Routine fire();
};

}  // namespace game
