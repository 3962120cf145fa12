#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/vehicle.hpp"
#include "replay/ghost_track.hpp"

namespace game {

// What the run recorder and the replay need to know of the level being played, whichever
// kind it is (an arena mode scene or the timed "GamePlay" scene).
namespace level_probe {

// A scene that holds a level: "mode1" .. "mode5" or "GamePlay".
bool isLevelScene(std::string_view sceneName);
// The arena mode of a level scene's name, 0 for the timed scene.
int modeOf(std::string_view sceneName);

// The player's car object of the running level, null when none is out (yet).
sc::Object* playerCar();

// The player's car and its controller, the controller looked up again only when the car
// object changes.
class PlayerCar {
public:
    // Null when no car is out.
    sc::CarController* controller();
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
// The level's end was reached with a win.
bool completed();
// The level as its bests count it (mode 4 may swap its last levels), once it has started.
std::optional<RunKey> runKey(sc::Engine& engine);
// The roster index of the car being driven.
int carIndex();
// The run's stunt score, when the level's stunt meter gives one.
std::optional<int> stuntScore();
// Game seconds from the car's start to the finish, when the stunt meter measured them.
std::optional<float> finishSeconds();
// The run's time at each checkpoint passed so far, in hundredths of a second.
std::vector<int> splits();

}  // namespace level_probe

}  // namespace game
