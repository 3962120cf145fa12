/*
 * Moves the fan and flips its direction at either end of its range.
 */
#include "arena/fanmovement.hpp"

#include "platform/time.hpp"

namespace game {

void Fanmovement::onFrame() {
    sc::Object& o = object();
    // The step is in world axes, the range check in local ones.
    o.setPosition(o.position() + movement * (time().deltaTime() * float(dir)));
    sc::Vec3 p = o.localPosition();
    if (p.y >= float(maxLength)) {
        dir = -dir;
        o.setLocalPosition(sc::Vec3{p.x, p.y, 0});
    }
    p = o.localPosition();
    if (p.y <= 0) {
        dir = -dir;
        o.setLocalPosition(sc::Vec3{p.x, p.y, 0});
    }
}

}  // namespace game
