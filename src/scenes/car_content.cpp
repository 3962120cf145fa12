/*
 * Loads the car roster, then parses each car's tuning into a list that shares the roster's
 * indices.
 */
#include "scenes/car_content.hpp"

#include <stdexcept>
#include <string>

#include "core/content_error.hpp"

namespace game {

CarContent CarContent::load(const std::filesystem::path& carsFile) {
    CarContent cars;
    cars.roster = CarRoster::load(carsFile);
    for (size_t i = 0; i < cars.roster.cars.size(); ++i) {
        try {
            cars.tunings.push_back(sc::CarTuning::fromJson(cars.roster.cars[i].tuning));
        } catch (const std::invalid_argument& e) {
            // Adds the file and the car's place, so the third car reports as "cars[2].tuning".
            throw ContentError(carsFile, "cars[" + std::to_string(i) + "].tuning", e.what());
        }
    }
    return cars;
}

}  // namespace game
