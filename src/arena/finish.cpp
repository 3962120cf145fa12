#include "arena/finish.hpp"

#include "arena/game_manager.hpp"
#include "core/instance_ref.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace game {

void finish::onTriggerEnter(sc::Collider& other) {
    if (!other.object().compareTag("Enemy")) return;
    log().info("done");
    withInstance(GameManager::instance, log(), "GameManager.Levelfailed", [](GameManager& gm) {
        // An opponent arriving after the player has won is too late: no failure offer over a
        // level already won.
        if (!gm.isPassed) gm.Levelfailed();
    });
}

}  // namespace game
