#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/physics_world.hpp"
#include "platform/vehicle.hpp"

namespace sc::bullet {

// The physics world on Bullet: rigid bodies, colliders, raycast-vehicle cars, contacts
// and queries. One Bullet step per fixed physics tick; Bullet types stay inside.
class BulletWorld final : public PhysicsWorld, public Physics, public PhysicsBackend, public TransformWatcher {
public:
    explicit BulletWorld(Engine& engine);
    ~BulletWorld() override;
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // PhysicsWorld: syncs moved objects in, steps Bullet once by `seconds`, writes bodies
    // back to their objects, then delivers this step's new contacts.
    void step(float seconds) override;
    void holdJoins(bool hold) override;
    void settle() override;

    // Physics.
    using Physics::overlapSphere;
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask layers, const RigidBody* ignore) override;
    std::vector<Collider*> overlapSpheres(const std::vector<Vec3>& centers, float radius, LayerMask layers,
                                          const RigidBody* ignore) override;

    // Bullet steps taken so far.
    uint64_t stepCount() const;
    // A fingerprint of every body's pose and velocities after every step so far: two runs
    // that simulated the same thing, bit for bit, have the same one. Folded at each step
    // only while step hashing is on (the default); a world that never reports it (a replay
    // compares currentStateHash instead) turns it off and saves the fold of every body
    // every step.
    uint64_t stateHash() const;
    void setStepHashing(bool on);
    bool stepHashing() const;
    // A fingerprint of the bodies as they are now (poses and velocities, in the order they
    // joined), independent of what came before: a replayed level meets the recorded one.
    uint64_t currentStateHash() const;
    // The broadphase's own counters: its incremental tree optimisation and its pair
    // clean-up carry them from one scene to the next, and they decide the order contacts
    // are solved in. Set on a world with no body in it, they make it go on exactly as the
    // world they were read from did (a replayed level, on a world of its own).
    std::vector<uint64_t> broadphaseState() const;
    void setBroadphaseState(const std::vector<uint64_t>& state);
    // Bodies and colliders currently in the world (for tests and diagnostics).
    size_t bodyCount() const;
    size_t colliderCount() const;
    // Components waiting to join (held by a scene load and not yet settled).
    size_t heldJoins() const;

    // PhysicsBackend.
    void join(RigidBody& body) override;
    void leave(RigidBody& body) override;
    void changed(RigidBody& body) override;
    Vec3 velocity(const RigidBody& body) const override;
    void setVelocity(RigidBody& body, Vec3 v) override;
    Vec3 angularVelocity(const RigidBody& body) const override;
    void setAngularVelocity(RigidBody& body, Vec3 w) override;
    void addForce(RigidBody& body, Vec3 worldVector, ForceMode mode) override;
    void move(RigidBody& body, std::optional<Vec3> position, std::optional<Quat> rotation) override;
    void join(Collider& collider) override;
    void leave(Collider& collider) override;
    void changed(Collider& collider) override;
    void join(CarController& car) override;
    void leave(CarController& car) override;
    void changed(CarController& car) override;
    float speed(const CarController& car) const override;
    int gear(const CarController& car) const override;
    int wheelsOnGround(const CarController& car) const override;

    // TransformWatcher: static geometry at or under `moved` is re-read at the next sync.
    void transformsTouched(Object& moved) override;

    struct Impl;

private:
    // A component joining while joins are held waits, linked to us without a record, so
    // that whatever it asks of the world reaches us and settles it first.
    template <class C>
    bool hold(C& c);
    // Every use of the world but a join starts here: held joins are settled first.
    void settled() const;
    void joinNow(RigidBody& body);
    void joinNow(Collider& collider);
    void joinNow(CarController& car);

    std::unique_ptr<Impl> impl_;
};

// Creates a world, makes it the engine's physics and provides it as the Physics and
// PhysicsBackend services. Call before any scene with physics components is loaded.
std::shared_ptr<BulletWorld> installBulletPhysics(Engine& engine);

}  // namespace sc::bullet
