#pragma once
// Bullet's discrete dynamics world, with static geometry kept out of its per-step walks.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace sc::bullet {

// Every step Bullet walks its whole list of collision objects several times (bounding
// boxes, the union-find of the simulation islands and the islands' activation states,
// the kinematic bodies' saved state), so a track's scenery would cost each step in
// proportion to its size although it never takes part in any of it. Static objects that
// are not rigid bodies (our track geometry and fixed trigger volumes) are therefore put
// into the broadphase only: pairs, rays and contact queries find them as before, but the
// list the step walks holds the moving objects alone.
//
// That list keeps exactly the order it would have with the scenery in it (removing an
// object moves the last one into its place), because the islands and so the solver's
// order of work follow it: a different order would change the simulation in its last bits.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void removeRigidBody(btRigidBody* body) override;

    // Objects the step walks (the moving ones), and all objects in the world.
    int walkedObjects() const { return m_collisionObjects.size(); }
    int allObjects() const { return static_cast<int>(order_.size()); }

private:
    struct Entry {
        btCollisionObject* object;
        bool scenery;  // in the broadphase only
    };
    static bool isScenery(const btCollisionObject& o);
    // Drops `object` from order_ the way Bullet drops it from its list, then lays the
    // moving objects out in Bullet's list in that order.
    void forget(btCollisionObject* object);

    // Every object, in the order Bullet's own list would hold them; each object's third
    // user index is its place here.
    std::vector<Entry> order_;
};

}  // namespace sc::bullet
