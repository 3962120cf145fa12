/*
 * On enabling, hands the active car to the chase camera, then snaps so the view starts at the car
 * instead of travelling there.
 */
#include "timed/follow_active_car.hpp"

#include "platform/camera_rig.hpp"
#include "platform/engine.hpp"
#include "timed/game_manager_script.hpp"

namespace game {

void FollowActiveCar::onEnabled() {
    GameManagerScript* gm = GameManagerScript::instance.get();
    auto* chase = get<sc::ChaseCamera>();
    if (!gm || !chase || gm->isLevelCompleted || !gm->activeCar) return;
    chase->target = gm->activeCar;
    chase->snap();
}

}  // namespace game
