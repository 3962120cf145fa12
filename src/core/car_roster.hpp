#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math.hpp"

namespace game {

// One car of the roster, as the car shop shows it and the levels drive it.
struct CarSpec {
    std::string name;
    sc::Color color;
    int price = 0;  // coins; the first car is free
    // The four specification bars of the car shop, 0..100.
    float acceleration = 0, speed = 0, handling = 0, brake = 0;
    // Handling of the car controller (read by the vehicle's tuning loader).
    nlohmann::json tuning;
};

struct CarRoster {
    std::vector<CarSpec> cars;

    // Reads data/cars.json. Throws ContentError naming the field when it does not validate:
    // at least one car, the first one free, prices not negative, bars within 0..100.
    static CarRoster load(const std::filesystem::path& file);
};

}  // namespace game
