/*
 * Re-aims from the target's current position each frame; without a target the rotation is left
 * alone.
 */
#include "arena/look_at_script.hpp"

namespace game {

void LookAtScript::onFrame() {
    if (sc::Object* t = target.get()) object().lookAt(t->position(), sc::Vec3::up());
}

}  // namespace game
