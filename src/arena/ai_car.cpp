/*
 * Turns the opponent car's wheels and reports a lost level to the GameManager when the car
 * finishes first.
 */
#include "arena/ai_car.hpp"

#include "arena/game_manager.hpp"
#include "core/instance_ref.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace game {

void AIcar::onFrame() {
    // A wheel reference that reads null is skipped.
    for (auto& wheel : wheels)
        if (sc::Object* w = wheel.get()) w->rotate(sc::Vec3{kWheelDegreesPerFrame, 0, 0});
}

void AIcar::onTriggerEnter(sc::Collider& other) {
    if (!other.object().compareTag("Finish")) return;
    withInstance(GameManager::instance, log(), "GameManager.Levelfailed", [](GameManager& gm) {
        if (!gm.isPassed) gm.Levelfailed();
    });
}

}  // namespace game
