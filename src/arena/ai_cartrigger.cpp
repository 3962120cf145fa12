/*
 * Keeps the race position text, changing it when the opponent finishes first.
 */
#include "arena/ai_cartrigger.hpp"

#include "arena/game_manager.hpp"
#include "core/instance_ref.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace game {

void AIcartrigger::onStart() {
    if (sc::Text* t = positiontxt.get()) t->text = "1st";
}

void AIcartrigger::onTriggerEnter(sc::Collider& other) {
    sc::Object& volume = other.object();
    log().info("Trigger" + volume.name());
    // Both tags count here, while AIcar reacts to "Finish" alone.
    if (!volume.compareTag("finish2") && !volume.compareTag("Finish")) return;
    withInstance(GameManager::instance, log(), "AIcartrigger", [this](GameManager& gm) {
        if (gm.isPassed) return;
        if (sc::Text* t = positiontxt.get()) t->text = "2nd";
    });
}

}  // namespace game
