/*
 * Answers questions about the running level by asking its controller: the arena's GameManager if
 * there is one, else the timed level's GameManagerScript. With neither, there is no car and
 * nothing counts as completed. The stunt figures go through the player's car to its StuntMeter, so
 * they are empty while no car is out. runKey goes by the scene's name first.
 */
#include "replay/level_probe.hpp"

#include <algorithm>

#include "arena/game_manager.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "timed/game_manager_script.hpp"
#include "stunts/stunt_meter.hpp"

namespace game::level_probe {

namespace {

constexpr int kTimedLevels = 20;

StuntMeter* meter() {
    sc::Object* car = playerCar();
    return car ? car->get<StuntMeter>() : nullptr;
}

}  // namespace

bool isLevelScene(std::string_view name) { return name == "GamePlay" || modeOf(name) != 0; }

int modeOf(std::string_view name) {
    if (name.size() == 5 && name.substr(0, 4) == "mode" && name[4] >= '1' && name[4] <= '5') return name[4] - '0';
    return 0;
}

sc::Object* playerCar() {
    if (GameManager* gm = GameManager::instance.get()) return gm->activeCar();
    if (GameManagerScript* timed = GameManagerScript::instance.get()) return timed->activeCar.get();
    return nullptr;
}

sc::CarController* PlayerCar::controller() {
    sc::Object* car = playerCar();
    // Looks again also while the car at hand has no controller, so one added after the first call
    // is still found.
    if (car != object_.get() || (car && !controller_)) {
        object_ = car;
        controller_ = car ? car->get<sc::CarController>() : nullptr;
    }
    return car ? controller_.get() : nullptr;
}

bool completed() {
    if (GameManager* gm = GameManager::instance.get()) return gm->isCompleted;
    if (GameManagerScript* timed = GameManagerScript::instance.get()) return timed->isLevelCompleted;
    return false;
}

std::optional<RunKey> runKey(sc::Engine& engine) {
    const std::string scene = engine.scenes().activeName();
    if (const int mode = modeOf(scene)) {
        GameManager* gm = GameManager::instance.get();
        if (!gm) return std::nullopt;
        // activeLevelNo counts from 0. With mode 4, level 14 chosen and activeLevelNo 4, the key
        // is mode 4, level 5, number 14.
        return arenaRunKey(mode, Selections::selectedLevelNo, gm->activeLevelNo + 1);
    }
    if (scene != "GamePlay") return std::nullopt;
    // A saved level of 0 or 25 becomes 1 or 20, the range of a timed RunKey.
    return RunKey{true, 0, std::clamp(engine.prefs().getInt(keys::level), 1, kTimedLevels)};
}

int carIndex() {
    if (GameManager* gm = GameManager::instance.get()) return std::max(gm->selectedCar, 0);
    return std::max(Selections::vehicleIndex, 0);
}

std::optional<int> stuntScore() {
    StuntMeter* m = meter();
    if (!m) return std::nullopt;
    return m->score();
}

std::optional<float> finishSeconds() {
    StuntMeter* m = meter();
    return m ? m->finishSeconds() : std::nullopt;
}

std::vector<int> splits() {
    StuntMeter* m = meter();
    return m ? m->splits() : std::vector<int>{};
}

}  // namespace game::level_probe
