/*
 * Handles the car's entry in two steps: the guide path goes off even when no marker is set; then
 * the marker's position goes to the shared x, y, z and, with its rotation, to the respawn point.
 */
#include "level/check_point_script.hpp"

#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace game {

void CheckPointScript::onTriggerEnter(sc::Collider& other) {
    if (!other.object().compareTag(kTag)) return;
    if (sc::Object* path = checkpointpath.get()) path->setActive(false);
    sc::Object* marker = checkpointpos.get();
    if (!marker) {
        log().warning("CheckPointScript on '" + object().path() + "' has no marker");
        return;
    }
    const sc::Vec3 p = marker->position();
    x = p.x;
    y = p.y;
    z = p.z;
    if (sc::Object* respawn = respawnPoint.get()) {
        respawn->setPosition(p);
        respawn->setRotation(marker->rotation());
    }
}

}  // namespace game
