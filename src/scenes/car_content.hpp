#pragma once
#include <filesystem>
#include <vector>

#include "core/car_roster.hpp"
#include "platform/vehicle.hpp"

namespace game {

// The cars of data/cars.json with the handling each is tuned with: what every level scene
// reads of them, read once and handed to each.
struct CarContent {
    CarRoster roster;
    std::vector<sc::CarTuning> tunings;  // one per roster car

    // Throws ContentError naming the file, the field and what was expected.
    static CarContent load(const std::filesystem::path& carsFile);
};

}  // namespace game
