#pragma once
#include "platform/behaviour.hpp"

namespace game {

// The versus race's start lights: "3", "2", "1" and "GO!" with the countdown voice, ending
// with the opponent's release 5 s of game time after it is shown.
class RaceCountdown : public sc::Behaviour {
protected:
    void onEnabled() override;

private:
    sc::Routine run();
};

}  // namespace game
