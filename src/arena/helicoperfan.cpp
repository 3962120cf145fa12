/*
 * Adds a fixed step per frame, so the turning rate follows the frame rate.
 */
#include "arena/helicoperfan.hpp"

namespace game {

void helicoperfan::onFrame() { object().rotate(sc::Vec3{0, speed, 0}); }

}  // namespace game
