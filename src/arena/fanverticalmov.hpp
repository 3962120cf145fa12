#pragma once
#include "platform/behaviour.hpp"

namespace game {

// A fan shuttling along `movement` on the frame tick, between local Z 0 and maxLength,
// starting downwards. Each reversal sets the local position to (0, 0, local Z).
class fanverticalmov : public sc::Behaviour {
public:
    sc::Vec3 movement;  // world units per second of game time, world axes
    int maxLength = 0;  // upper end of the range on the local Z axis

    int direction() const { return dir; }

protected:
    void onFrame() override;

private:
    int dir = -1;
};

}  // namespace game
