/*
 * Switches on one opponent at start, picked by the arena controller's level index. That index is
 * set in GameManager::onStart, which must have run first; until then it reads 0.
 */
#include "arena/opponentscrit.hpp"

#include <algorithm>
#include <string>

#include "arena/game_manager.hpp"
#include "core/instance_ref.hpp"
#include "platform/engine.hpp"

namespace game {

void opponentscrit::onStart() {
    withInstance(GameManager::instance, log(), "opponentscrit", [this](GameManager& gm) {
        if (opponent.empty()) {
            log().warning("opponentscrit: no opponents in the scene");
            return;
        }
        const int wanted = gm.activeLevelNo;
        // The list is known to be non-empty here, so the upper bound is at least 0. With 5
        // opponents, level index 7 uses entry 4.
        const int index = std::clamp(wanted, 0, int(opponent.size()) - 1);
        if (index != wanted)
            log().warning("opponentscrit: no opponent for level index " + std::to_string(wanted) + " (" +
                          std::to_string(opponent.size()) + " in the scene); using entry " + std::to_string(index));
        if (sc::Object* o = opponent[size_t(index)].get()) o->setActive(true);
    });
}

}  // namespace game
