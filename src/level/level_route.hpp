#pragma once
#include <vector>

#include "level/route_driver.hpp"
#include "platform/object.hpp"

namespace game {

// The route of a level for the player's lane, kept on the level object for the autopilot.
class LevelRoute : public sc::Component {
public:
    std::vector<RoutePoint> waypoints;
    // Whether its level was ever active: one never played can be shown again as it stands.
    bool everActive() const { return everActive_; }

protected:
    void onCreated() override { everActive_ = true; }

private:
    bool everActive_ = false;
};

}  // namespace game
