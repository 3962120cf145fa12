/*
 * Two event handlers split by onCollision, so one binding answers either triggers or solid hits;
 * an unset call is skipped.
 */
#include "timed/contact_binding.hpp"

#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace game {

void ContactBinding::onTriggerEnter(sc::Collider& other) {
    if (!onCollision && other.object().compareTag(tag) && call) call();
}

void ContactBinding::onCollisionEnter(const sc::Collision& collision) {
    if (onCollision && collision.object && collision.object->compareTag(tag) && call) call();
}

}  // namespace game
