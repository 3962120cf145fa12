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
    // While held, objects that join the world wait in the backend until it is next used:
    // any query, step, change or leave settles them first, in the order they joined, so
    // the backend sees the same calls it would have seen had they joined at once. A scene
    // load's many joins are then paid at the next frame's start instead of in the load's
    // own frame. (An object moved or changed while it waits joins as it is by then.)
    virtual void holdJoins(bool /*hold*/) {}
    // Puts every waiting object into the world now.
    virtual void settle() {}
};

}  // namespace sc
