#pragma once
#include "platform/behaviour.hpp"

namespace game {

// A fan shuttling along `movement` on the frame tick, between local Y 0 and maxLength. It
// may overshoot an end by one frame's step; each reversal snaps local Z to 0.
class Fanmovement : public sc::Behaviour {
public:
    sc::Vec3 movement;  // world units per second of game time, world axes
    int maxLength = 0;  // upper end of the range on the local Y axis

    int direction() const { return dir; }

protected:
    void onFrame() override;

private:
    int dir = 1;
};

}  // namespace game
