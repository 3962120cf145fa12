#include "replay/level_probe.hpp"

#include "level/level_end.hpp"
#include "stunts/stunt_meter.hpp"

namespace game::level_probe {

namespace {

const StuntMeter* meter(const sc::Object* car) { return car ? car->get<StuntMeter>() : nullptr; }

}  // namespace

sc::Object* playerCar(sc::Engine& engine) {
    const LevelEnds* ends = engine.service<LevelEnds>();
    if (!ends || !ends->playing()) return nullptr;
    return ends->playing()->car.get();
}

sc::CarController* PlayerCar::controller(sc::Engine& engine) {
    sc::Object* car = playerCar(engine);
    if (car != object_.get() || (car && !controller_)) {
        object_ = car;
        controller_ = car ? car->get<sc::CarController>() : nullptr;
    }
    return car ? controller_.get() : nullptr;
}

std::optional<int> stuntScore(const sc::Object* car) {
    const StuntMeter* m = meter(car);
    if (!m) return std::nullopt;
    return m->score();
}

std::optional<float> finishSeconds(const sc::Object* car) {
    const StuntMeter* m = meter(car);
    return m ? m->finishSeconds() : std::nullopt;
}

std::vector<int> splits(const sc::Object* car) {
    const StuntMeter* m = meter(car);
    return m ? m->splits() : std::vector<int>{};
}

}  // namespace game::level_probe
