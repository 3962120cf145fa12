#pragma once
#include <optional>
#include <vector>

#include "platform/engine.hpp"
#include "platform/vehicle.hpp"

namespace game {

// What the run recorder and the replay need to know of the level being played, whichever
// kind it is (an arena mode scene or the timed "GamePlay" scene), as its controller told
// the level's end at its start.
namespace level_probe {

// The player's car object of the running level, null when none is out (yet).
sc::Object* playerCar(sc::Engine& engine);

// The player's car and its controller, the controller looked up again only when the car
// object changes.
class PlayerCar {
public:
    // Null when no car is out.
    sc::CarController* controller(sc::Engine& engine);
    // The car object last found (kept while it lives, even after the level lost it).
    sc::Object* object() const { return object_.get(); }
    void forget() {
        object_ = nullptr;
        controller_ = nullptr;
    }

private:
    sc::Ref<sc::Object> object_;
    sc::Ref<sc::CarController> controller_;
};

// What the car's stunt meter measured of its run: its score, the game seconds from the
// start to the finish, and the time at each checkpoint passed (hundredths); none (or
// empty) when the car has no meter or the meter did not measure it.
std::optional<int> stuntScore(const sc::Object* car);
std::optional<float> finishSeconds(const sc::Object* car);
std::vector<int> splits(const sc::Object* car);

}  // namespace level_probe

}  // namespace game
