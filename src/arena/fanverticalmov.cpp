/*
 * Moves the fan and flips its direction at either end of its range.
 */
#include "arena/fanverticalmov.hpp"

#include "platform/time.hpp"

namespace game {

void fanverticalmov::onFrame() {
    sc::Object& o = object();
    // dir starts at -1, so the first steps run against `movement`.
    o.setPosition(o.position() + movement * (time().deltaTime() * float(dir)));
    sc::Vec3 p = o.localPosition();
    if (p.z >= float(maxLength)) {
        dir = -dir;
        o.setLocalPosition(sc::Vec3{0, 0, p.z});
    }
    p = o.localPosition();
    if (p.z <= 0) {
        dir = -dir;
        o.setLocalPosition(sc::Vec3{0, 0, p.z});
    }
}

}  // namespace game
