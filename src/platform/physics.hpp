#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/object.hpp"

namespace sc {

class PhysicsBackend;
class RigidBody;
class Collider;

// How addForce reads its vector. Both modes ignore the body's mass.
enum class ForceMode {
    Acceleration,    // m/s², acting over the next physics tick (accumulates until then)
    VelocityChange,  // m/s, added to the velocity at once
};

// A new solid contact, as one side sees it: every field describes the *other* side.
struct Collision {
    Object* object = nullptr;      // the other collider's object
    Collider* collider = nullptr;  // the other collider
    Vec3 point;                    // a contact point, world, metres
    Vec3 normal;                   // unit, world, pointing from the other collider towards this side
    Vec3 relativeVelocity;         // this side's velocity minus the other's at the point as they met, m/s
};

// The backend's handle on a physics component while the component is in a world.
class PhysicsLink {
public:
    bool inWorld() const { return backend_ != nullptr; }

protected:
    PhysicsBackend* backend() const { return backend_; }

private:
    friend class PhysicsBackend;
    PhysicsBackend* backend_ = nullptr;
    void* handle_ = nullptr;
};

// A simulated body on an object. Dynamic bodies are moved by the world, which writes
// their pose back to the object after every physics tick; kinematic bodies follow their
// object (or movePosition/moveRotation) and push dynamic ones; objects with colliders and
// no body are static geometry (moving their objects moves them, without pushing). The body
// collects every collider on its object and on children that have no body of their own,
// at the offsets they had when they joined. Deactivating the object takes the body out of
// the world; reactivation puts it back at the object's pose, at rest.
class RigidBody : public Component, public PhysicsLink {
public:
    // A mass that is not a positive finite number is replaced by 1 kg, with a warning, when
    // the body joins the world.
    explicit RigidBody(float massKg = 1) : mass_(massKg) { markKind(detail::kRigidBodyKind); }

    float mass() const { return mass_; }
    // Kilograms; a value that is not a positive finite number is refused with a warning.
    void setMass(float kg);
    bool isKinematic() const { return kinematic_; }
    // Switching to kinematic stops the body where it is; switching back starts it at rest.
    void setKinematic(bool kinematic);
    // Centre of mass in the object's local axes, metres (default the object's origin).
    Vec3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(Vec3 local);
    // Velocity damping per second, each in [0, 1) (0.05 loses about 5 % a second).
    float linearDamping() const { return linearDamping_; }
    float angularDamping() const { return angularDamping_; }
    void setDamping(float linear, float angular);

    // World-space velocity, m/s; zero out of the world and for a kinematic body at rest.
    Vec3 velocity() const;
    // Ignored for kinematic bodies.
    void setVelocity(Vec3 metresPerSecond);
    // World-space angular velocity, radians per second.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 radiansPerSecond);
    // `vector` along the world axes. Ignored for kinematic bodies and out of the world.
    void addForce(Vec3 vector, ForceMode mode = ForceMode::Acceleration);
    // `vector` along the body's own axes (its object's rotation).
    void addRelativeForce(Vec3 vector, ForceMode mode = ForceMode::Acceleration);
    // Puts the body at this world pose at the next physics tick. A dynamic body keeps its
    // velocity; a kinematic one travels there during the tick and pushes what it meets.
    void movePosition(Vec3 world);
    void moveRotation(Quat world);

protected:
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

private:
    friend class PhysicsBackend;
    float mass_;
    bool kinematic_ = false;
    Vec3 centerOfMass_{};
    float linearDamping_ = 0;
    float angularDamping_ = 0.05f;
};
template <>
inline constexpr uint8_t detail::kComponentKind<RigidBody> = detail::kRigidBodyKind;

// Base of the collider shapes. Solid colliders collide; triggers only report what enters
// them (narrow phase: a volume the car merely passes over reports nothing). The layer is
// the object's layer. Sizes are in the object's local units, scaled by its world scale
// when the collider joins the world or a setter changes it.
class Collider : public Component, public PhysicsLink {
public:
    enum class Kind { Box, Sphere, Capsule, Cylinder, ConvexMesh, TriangleMesh };

    Kind kind() const { return kind_; }
    bool isTrigger() const { return trigger_; }
    // Switchable at run time: a trigger box turned solid starts colliding at the next tick.
    void setTrigger(bool trigger);
    // Offset of the shape from the object's origin, local units.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 local);
    // The body this collider moves with: the nearest live RigidBody on its object or an
    // ancestor; null for static geometry.
    RigidBody* attachedRigidBody() const;
    // Order in which colliders first joined a world; contacts are delivered in this order.
    uint64_t serial() const { return serial_; }

protected:
    explicit Collider(Kind kind) : kind_(kind) { markKind(detail::kColliderKind); }
    void shapeChanged();
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

private:
    friend class PhysicsBackend;
    Kind kind_;
    bool trigger_ = false;
    Vec3 center_{};
    uint64_t serial_ = 0;
};
template <>
inline constexpr uint8_t detail::kComponentKind<Collider> = detail::kColliderKind;

class BoxCollider : public Collider {
public:
    explicit BoxCollider(Vec3 size = Vec3::one()) : Collider(Kind::Box), size_(size) {
        markKind(detail::kBoxColliderKind);
    }
    Vec3 size() const { return size_; }  // full edge lengths
    void setSize(Vec3 size) { size_ = size, shapeChanged(); }

private:
    Vec3 size_;
};
template <>
inline constexpr uint8_t detail::kComponentKind<BoxCollider> = detail::kBoxColliderKind;

class SphereCollider : public Collider {
public:
    explicit SphereCollider(float radius = 0.5f) : Collider(Kind::Sphere), radius_(radius) {}
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r, shapeChanged(); }

private:
    float radius_;
};

// Capsule and cylinder stand along the local Y axis; height is the full height.
class CapsuleCollider : public Collider {
public:
    explicit CapsuleCollider(float radius = 0.5f, float height = 2) : Collider(Kind::Capsule), radius_(radius), height_(height) {}
    float radius() const { return radius_; }
    float height() const { return height_; }
    void setSize(float radius, float height) { radius_ = radius, height_ = height, shapeChanged(); }

private:
    float radius_, height_;
};

class CylinderCollider : public Collider {
public:
    explicit CylinderCollider(float radius = 0.5f, float height = 1) : Collider(Kind::Cylinder), radius_(radius), height_(height) {}
    float radius() const { return radius_; }
    float height() const { return height_; }
    void setSize(float radius, float height) { radius_ = radius, height_ = height, shapeChanged(); }

private:
    float radius_, height_;
};

// Track pieces. A convex mesh is the hull of its vertices (indices unused) and may sit on
// a body; a triangle mesh (three indices per triangle) is static geometry only: on a
// rigid body it collides as its hull.
class MeshCollider : public Collider {
public:
    MeshCollider(std::vector<Vec3> vertices, std::vector<uint32_t> indices, bool convex)
        : Collider(convex ? Kind::ConvexMesh : Kind::TriangleMesh),
          vertices_(std::make_shared<const std::vector<Vec3>>(std::move(vertices))),
          indices_(std::make_shared<const std::vector<uint32_t>>(std::move(indices))) {}
    const std::vector<Vec3>& vertices() const { return *vertices_; }
    const std::vector<uint32_t>& indices() const { return *indices_; }

private:
    std::shared_ptr<const std::vector<Vec3>> vertices_;
    std::shared_ptr<const std::vector<uint32_t>> indices_;
};

// What the game asks of the physics world, reached through engine.service<Physics>().
class Physics {
public:
    virtual ~Physics() = default;
    // Colliders (solid and trigger) on layers in `layers` whose shapes overlap the sphere,
    // in serial order, each once, leaving out those of the body `ignore` (a probe around a
    // body's own position is not about the body). Sees bodies where the game last put them.
    virtual std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask layers,
                                                 const RigidBody* ignore) = 0;
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask layers) {
        return overlapSphere(center, radius, layers, nullptr);
    }
    // The colliders any of the spheres of `radius` around `centers` overlaps, each once:
    // those of the first sphere in serial order, then those the second adds, and so on; the
    // same as asking overlapSphere of each in turn, in one look at the world.
    virtual std::vector<Collider*> overlapSpheres(const std::vector<Vec3>& centers, float radius, LayerMask layers,
                                                  const RigidBody* ignore) {
        std::vector<Collider*> all;
        for (Vec3 c : centers)
            for (Collider* found : overlapSphere(c, radius, layers, ignore))
                if (std::find(all.begin(), all.end(), found) == all.end()) all.push_back(found);
        return all;
    }
};

class CarController;

// What a physics backend implements for the components; game code never calls it. The
// components find it through engine.service<PhysicsBackend>() when they become live.
class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;

    virtual void join(RigidBody& body) = 0;
    virtual void leave(RigidBody& body) = 0;
    virtual void changed(RigidBody& body) = 0;
    virtual Vec3 velocity(const RigidBody& body) const = 0;
    virtual void setVelocity(RigidBody& body, Vec3 v) = 0;
    virtual Vec3 angularVelocity(const RigidBody& body) const = 0;
    virtual void setAngularVelocity(RigidBody& body, Vec3 w) = 0;
    virtual void addForce(RigidBody& body, Vec3 worldVector, ForceMode mode) = 0;
    virtual void move(RigidBody& body, std::optional<Vec3> position, std::optional<Quat> rotation) = 0;

    virtual void join(Collider& collider) = 0;
    virtual void leave(Collider& collider) = 0;
    virtual void changed(Collider& collider) = 0;

    virtual void join(CarController& car) = 0;
    virtual void leave(CarController& car) = 0;
    virtual void changed(CarController& car) = 0;
    virtual float speed(const CarController& car) const = 0;
    virtual int gear(const CarController& car) const = 0;
    virtual int wheelsOnGround(const CarController& car) const = 0;

protected:
    static void link(PhysicsLink& c, PhysicsBackend* backend, void* handle) {
        c.backend_ = backend;
        c.handle_ = handle;
    }
    static void* handle(const PhysicsLink& c) { return c.handle_; }
    static void setSerial(Collider& c, uint64_t serial) { c.serial_ = serial; }
    // Mass properties a backend imposes (a car's come from its tuning), without a change notice.
    static void assignMassProperties(RigidBody& b, float mass, Vec3 centerOfMass, float linearDamping,
                                     float angularDamping) {
        b.mass_ = mass;
        b.centerOfMass_ = centerOfMass;
        b.linearDamping_ = linearDamping;
        b.angularDamping_ = angularDamping;
    }
};

}  // namespace sc
