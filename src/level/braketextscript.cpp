/*
 * Filters trigger entries by tag first, then by the arena controller's level index: 0 or 1
 * switches the hint on, 2 leaves it as it is.
 */
#include "level/braketextscript.hpp"

#include "arena/game_manager.hpp"
#include "core/instance_ref.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace game {

void braketextscript::onTriggerEnter(sc::Collider& other) {
    if (!other.object().compareTag("jumpcollider")) return;
    withInstance(GameManager::instance, log(), "braketextscript", [this](GameManager& gm) {
        if (gm.activeLevelNo > kLastHintLevelIndex) return;
        if (sc::Object* hint = braketxt.get()) hint->setActive(true);
    });
}

}  // namespace game
