#include "backends/bullet/dynamics_world.hpp"

#include <algorithm>

namespace sc::bullet {

bool DynamicsWorld::isScenery(const btCollisionObject& o) {
    return o.isStaticObject() && !btRigidBody::upcast(&o);
}

void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    bool scenery = isScenery(*object);
    // Bullet's own add makes the broadphase proxy; scenery then leaves the walked list
    // again (it was appended last, so nothing else moves).
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    if (scenery) {
        m_collisionObjects.pop_back();
        object->setWorldArrayIndex(-1);
    }
    object->setUserIndex3(static_cast<int>(order_.size()));
    order_.push_back({object, scenery});
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    if (btRigidBody* body = btRigidBody::upcast(object)) {
        removeRigidBody(body);
        return;
    }
    // For scenery Bullet finds nothing to take out of its list (its index is -1) and only
    // drops the proxy and its pairs.
    btCollisionWorld::removeCollisionObject(object);
    forget(object);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    forget(body);
}

void DynamicsWorld::forget(btCollisionObject* object) {
    const int at = object->getUserIndex3();
    if (at < 0 || static_cast<size_t>(at) >= order_.size() || order_[static_cast<size_t>(at)].object != object) return;
    const auto i = static_cast<size_t>(at);
    object->setUserIndex3(-1);
    const bool wasScenery = order_[i].scenery;
    const bool last = i + 1 == order_.size();
    const bool movedScenery = order_.back().scenery;
    order_[i] = order_.back();
    order_.pop_back();
    if (!last) order_[i].object->setUserIndex3(at);
    // Scenery going with more scenery moving into its place leaves the moving objects'
    // order alone. Otherwise Bullet swapped its own last object into the hole, which need
    // not be the object that follows in the full order: lay its list out again from it.
    if (wasScenery && (last || movedScenery)) return;
    int k = 0;
    for (const Entry& e : order_)
        if (!e.scenery) {
            m_collisionObjects[k] = e.object;
            e.object->setWorldArrayIndex(k);
            ++k;
        }
    btAssert(k == m_collisionObjects.size());
}

}  // namespace sc::bullet
