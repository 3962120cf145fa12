/*
 * Shows the brake hint when a jump volume is entered, provided an arena is running.
 */
#include "level/braketextscript.hpp"

#include "level/arena_control.hpp"
#include "core/instance_ref.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace game {

void braketextscript::onTriggerEnter(sc::Collider& other) {
    if (!other.object().compareTag("jumpcollider")) return;
    withLive(engine().service<ArenaControl>(), log(), "braketextscript", [this](const ArenaControl& arena) {
        // Indices count from 0, so 0 and 1 pass and 2 returns.
        if (arena.playedLevelIndex() > kLastHintLevelIndex) return;
        if (sc::Object* hint = braketxt.get()) hint->setActive(true);
    });
}

}  // namespace game
