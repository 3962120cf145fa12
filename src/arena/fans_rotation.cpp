/*
 * Turns the fan by a fixed angle per frame.
 */
#include "arena/fans_rotation.hpp"

namespace game {

void FansRotation::onFrame() { object().rotate(sc::Vec3{0, 0, kDegreesPerFrame}); }

}  // namespace game
