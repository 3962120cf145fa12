#pragma once
#include "platform/engine.hpp"
#include "platform/picture.hpp"

namespace sc {

// A picture of what the player would see now: the world through the live camera (the
// visuals as flat-shaded solids under the sky) and the user interface on top, at the
// 1280x720 reference resolution. A software renderer, so it works without any display.
struct Snapshot : Picture {
    static Snapshot take(Engine& engine);
};

}  // namespace sc
