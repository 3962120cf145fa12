#pragma once
#include "platform/behaviour.hpp"

namespace game {

// A fan wheel: 1° about its local Z axis every frame tick, with no time factor, so it
// keeps turning while the game is paused.
class FansRotation : public sc::Behaviour {
public:
    static constexpr float kDegreesPerFrame = 1;

protected:
    void onFrame() override;
};

}  // namespace game
