/*
 * Checks how CarTuning::fromJson turns a JSON object into tuning values and how it refuses bad
 * input. The roster test loads the real cars.json, while the others start from one valid baseline
 * object and change fields in it. Bad inputs are rows of a table, each run through the same
 * parameterised test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/vehicle.hpp"

namespace {

using nlohmann::json;
using sc::CarTuning;

// Builds a new object on each call, so a test can alter its copy freely. It leaves out gears,
// reverseSpeed, handbrakeForce and drag; the defaults test depends on the first three being
// absent.
json rookie() {
    return json::parse(R"({ "mass": 1200, "engineForce": 2600, "topSpeed": 38, "brakeForce": 90, "grip": 1.6,
                            "maxSteerDegrees": 32, "suspensionStiffness": 24, "suspensionTravel": 0.35,
                            "damping": 2.3, "size": [1.8, 1.0, 4.0], "wheelRadius": 0.38 })");
}

TEST(CarTuning, EveryCarOfTheRosterLoads) {
    std::ifstream in(std::string(STUNTCAR_DATA_DIR) + "/cars.json");
    json doc = json::parse(in);
    ASSERT_GE(doc.at("cars").size(), 1u);
    for (auto& car : doc.at("cars")) {
        SCOPED_TRACE(car.at("name").get<std::string>());
        CarTuning t = CarTuning::fromJson(car.at("tuning"));
        EXPECT_EQ(t.mass, car["tuning"]["mass"].get<float>());
        EXPECT_EQ(t.topSpeed, car["tuning"]["topSpeed"].get<float>());
        EXPECT_EQ(t.size.z, car["tuning"]["size"][2].get<float>());
    }
}

TEST(CarTuning, OptionalFieldsDefaultFromTheRequiredOnes) {
    CarTuning t = CarTuning::fromJson(rookie());
    // A third of topSpeed 38, about 12.67; the handbrake default below is twice brakeForce, 2 * 90
    // = 180.
    EXPECT_FLOAT_EQ(t.reverseSpeed, 38.0f / 3);
    EXPECT_FLOAT_EQ(t.handbrakeForce, 180);
    EXPECT_EQ(t.gears, 5);
    json j = rookie();
    j["gears"] = 6;
    j["reverseSpeed"] = 9;
    j["drag"] = 0;
    t = CarTuning::fromJson(j);
    EXPECT_EQ(t.gears, 6);
    EXPECT_EQ(t.reverseSpeed, 9);
    EXPECT_EQ(t.drag, 0);
}

struct BadCase {
    const char* field;
    json value;  // null: remove the field
    // Matched as a substring of what(), so a row may give only the start of the text.
    const char* message;
};

class CarTuningErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(CarTuningErrors, NameTheFieldAndWhatWasExpected) {
    const BadCase& c = GetParam();
    json j = rookie();
    if (c.value.is_null())
        j.erase(c.field);
    else
        j[c.field] = c.value;
    try {
        CarTuning::fromJson(j);
        // FAIL() returns from the test instead of throwing, so the catch below cannot swallow it.
        // An exception of another type passes the catch and fails the test too.
        FAIL() << "accepted " << j.dump();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

// The index in the generated name keeps it unique where a field repeats: the first two rows become
// mass_0 and mass_1. The 1e7 mass row expects an engineForce message, because the baseline's 2600
// N is too little for that mass.
INSTANTIATE_TEST_SUITE_P(
    Loader, CarTuningErrors,
    ::testing::Values(BadCase{"mass", nullptr, "tuning.mass: missing"},
                      BadCase{"mass", -1, "tuning.mass: expected a positive number of kg, got -1"},
                      BadCase{"topSpeed", "fast", "tuning.topSpeed: expected a positive number of m/s"},
                      BadCase{"grip", 0, "tuning.grip: expected a positive friction coefficient"},
                      BadCase{"size", json::array({1.8, 1.0}), "tuning.size: expected [width, height, length]"},
                      BadCase{"size", json::array({1.8, 0, 4}), "tuning.size: expected [width, height, length]"},
                      BadCase{"gears", 0, "tuning.gears: expected a whole number from 1 to 12"},
                      BadCase{"gears", 2.5, "tuning.gears: expected a whole number from 1 to 12"},
                      BadCase{"maxSteerDegrees", 95, "tuning.maxSteerDegrees: expected degrees from 0 to 80"},
                      BadCase{"topSped", 40, "tuning.topSped: unknown field"},
                      // Tunings the loader takes apart from each other but under which the car
                      // never gets going.
                      BadCase{"engineForce", 0, "tuning.engineForce: expected a positive number of N, got 0"},
                      BadCase{"engineForce", 100, "tuning.engineForce: expected a force that can move the car: at least 600 N"},
                      BadCase{"mass", 1e7, "tuning.engineForce: expected a force that can move the car"},
                      BadCase{"drag", 0.9, "tuning.drag: expected a share per second that leaves the car a speed"}),
    [](const auto& p) { return std::string(p.param.field) + "_" + std::to_string(p.index); });

TEST(CarTuning, NonObjectIsRefused) {
    // An array is valid JSON, so the refusal has to come from fromJson, with the same exception
    // type as a bad field.
    EXPECT_THROW(CarTuning::fromJson(json::array()), std::invalid_argument);
}

}  // namespace
