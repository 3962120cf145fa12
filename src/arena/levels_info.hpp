#pragma once
#include <vector>

#include "platform/object.hpp"

namespace game {

// The anchors of one arena level, as the level designer places them. Pure scene data: the
// arena controller and the car's contact handler read it, nothing in it runs.
class LevelsInfo : public sc::Component {
public:
    // Where the chase camera waits for each jump volume, in the order the car meets them.
    std::vector<sc::Ref<sc::Object>> levelcamopos;
    // Where the car starts (world position, local rotation).
    sc::Ref<sc::Object> carSpawnPosition;
    // Where the chase camera flies after a "finish2" finish.
    sc::Ref<sc::Object> finishpointcam;
    // The level's track and props; inactive until the level is chosen.
    sc::Ref<sc::Object> levelObject;
    // The level's opponent car of the versus race; empty in levels without one.
    sc::Ref<sc::Object> enemyCar;
};

}  // namespace game
