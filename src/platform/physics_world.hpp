#pragma once

namespace sc {

// What the frame loop needs of a physics backend. The backend raises the physics
// ticks itself so it can interleave them with its own step as it needs.
class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;
    // One fixed step of `seconds` of game time: advance the world, write moved bodies back
    // to their objects, deliver the contacts of this step.
    virtual void step(float seconds) = 0;
};

}  // namespace sc
