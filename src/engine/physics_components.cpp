/*
 * Passes rigid body and collider settings, motion requests and enable or disable events to a
 * physics backend. Setters store their value first and then report the change, so a value set
 * before joining is kept in the component. Velocities, forces and moves are not stored here:
 * without a backend they are dropped, and velocity reads give zero. Enabling looks up the backend
 * service and joins it; disabling or destroying leaves it.
 */
#include "platform/physics.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "platform/engine.hpp"

// The components only keep their settings and hand the rest to the backend they joined,
// so game code needs nothing beyond the engine to use them.
namespace sc {

namespace {
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void RigidBody::setMass(float kg) {
    // Written as a negated comparison so that NaN, which fails every comparison, is rejected along
    // with zero and negatives. The old mass stays in place.
    if (!(kg > 0) || !std::isfinite(kg)) {
        engine().log().warning("RigidBody on '" + object().name() + "': mass must be a positive number of kg, got " +
                               std::to_string(kg));
        return;
    }
    mass_ = kg;
    if (backend()) backend()->changed(*this);
}

void RigidBody::setKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    if (backend()) backend()->changed(*this);
}

void RigidBody::setCenterOfMass(Vec3 local) {
    if (!finite(local)) return;
    centerOfMass_ = local;
    if (backend()) backend()->changed(*this);
}

void RigidBody::setDamping(float linear, float angular) {
    // Clamps to 0..0.999, so 1.5 becomes 0.999 and -0.2 becomes 0; NaN and infinity also become 0
    // rather than keeping the previous damping.
    auto unit = [](float v) { return std::isfinite(v) ? std::fmin(std::fmax(v, 0.0f), 0.999f) : 0.0f; };
    linearDamping_ = unit(linear);
    angularDamping_ = unit(angular);
    if (backend()) backend()->changed(*this);
}

Vec3 RigidBody::velocity() const { return backend() ? backend()->velocity(*this) : Vec3{}; }

void RigidBody::setVelocity(Vec3 v) {
    if (backend() && finite(v)) backend()->setVelocity(*this, v);
}

Vec3 RigidBody::angularVelocity() const { return backend() ? backend()->angularVelocity(*this) : Vec3{}; }

void RigidBody::setAngularVelocity(Vec3 w) {
    if (backend() && finite(w)) backend()->setAngularVelocity(*this, w);
}

void RigidBody::addForce(Vec3 v, ForceMode mode) {
    if (backend() && finite(v)) backend()->addForce(*this, v, mode);
}

// Rotates the vector from the object's axes into world axes; addForce then does the backend and
// finite checks.
void RigidBody::addRelativeForce(Vec3 v, ForceMode mode) { addForce(object().rotation() * v, mode); }

void RigidBody::movePosition(Vec3 world) {
    if (backend() && finite(world)) backend()->move(*this, world, std::nullopt);
}

void RigidBody::moveRotation(Quat world) {
    if (backend()) backend()->move(*this, std::nullopt, world);
}

void RigidBody::onEnabled() {
    // A body that already has a backend must not join a second time.
    if (backend()) return;
    if (PhysicsBackend* b = engine().service<PhysicsBackend>()) b->join(*this);
}

void RigidBody::onDisabled() {
    if (backend()) backend()->leave(*this);
}

void RigidBody::onDestroyed() {
    if (backend()) backend()->leave(*this);
}

void Collider::setTrigger(bool trigger) {
    if (trigger_ == trigger) return;
    trigger_ = trigger;
    if (backend()) backend()->changed(*this);
}

void Collider::setCenter(Vec3 local) {
    if (!finite(local)) return;
    center_ = local;
    shapeChanged();
}

void Collider::shapeChanged() {
    if (backend()) backend()->changed(*this);
}

// Walks from the collider's own object towards the root and returns the nearest active, enabled
// body. A disabled body is passed over, so an enabled one further up can be chosen; null means
// there is none.
RigidBody* Collider::attachedRigidBody() const {
    for (const Object* o = &object(); o; o = o->parent())
        for (RigidBody* rb : o->getAll<RigidBody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::onEnabled() {
    if (backend()) return;
    if (PhysicsBackend* b = engine().service<PhysicsBackend>()) b->join(*this);
}

void Collider::onDisabled() {
    if (backend()) backend()->leave(*this);
}

void Collider::onDestroyed() {
    if (backend()) backend()->leave(*this);
}

}  // namespace sc
