#pragma once
// Inside of BulletWorld, shared by its source files only.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "backends/bullet/bullet_world.hpp"
#include "backends/bullet/dynamics_world.hpp"
#include "backends/bullet/indexed_broadphase.hpp"
#include "platform/fnv1a.hpp"

namespace sc::bullet {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat{q.x(), q.y(), q.z(), q.w()}.normalized(); }

// Collision filter groups. Triggers make no broadphase pairs at all (mask 0): their
// overlaps are found by our own narrow-phase queries after the step.
enum Group : int {
    kGroupDynamic = 1,
    kGroupStatic = 2,
    kGroupKinematic = 4,
    kGroupTrigger = 16,
};

// What a Bullet collision object's user index says its user pointer is.
enum Owner : int { kOwnerNone = 0, kOwnerBody = 1, kOwnerCollider = 2 };

struct BodyRec;
struct CarRec;

struct ColliderRec {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;  // storage behind a triangle-mesh shape
    BodyRec* body = nullptr;               // the body it moves with, if any
    int child = -1;                        // index among body->solids (solid on a body)
    std::unique_ptr<btCollisionObject> standalone;  // static geometry, or a trigger
    btTransform local = btTransform::getIdentity();  // pose in the body frame (on a body)
    Vec3 lastPos{};                        // object pose as last synced (static standalone)
    Quat lastRot{};
    uint64_t lastStamp = 0;                // transform stamp when last synced
    bool placed = false;                   // in Bullet (as a child or standalone)
    bool watched = false;                  // static standalone: its object's transform is watched
    bool dirty = false;                    // in staticsToSync
    uint64_t order = 0;                    // join order
    size_t slot = 0;                       // index in `colliders`

    bool trigger() const { return collider->isTrigger(); }
    uint64_t serial() const { return collider->serial(); }
};

struct BodyRec {
    RigidBody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRec*> solids;    // compound children, in this order
    std::vector<ColliderRec*> triggers;  // standalone trigger objects that follow the body
    Vec3 com{};                          // centre of mass in the object's axes, metres
    Vec3 objPos{};                       // the object's pose as last read or written
    Quat objRot{};
    uint64_t objStamp = 0;               // the object's transform stamp when objPos/objRot were taken
    std::optional<Vec3> movePos;
    std::optional<Quat> moveRot;
    btVector3 linearBefore{0, 0, 0};     // velocities going into the last step, for contact reports
    btVector3 angularBefore{0, 0, 0};
    bool writeKinematic = false;         // a kinematic move to copy to the object after the step
    bool kinematic = false;
    bool added = false;                  // in the Bullet world
    CarRec* car = nullptr;
};

struct WheelHit {
    const btCollisionObject* object = nullptr;
    int child = -1;
    btVector3 point, normal;
};

// Collects what each wheel ray hit during the step, for the contact reports.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(btDynamicsWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    std::vector<WheelHit> hits;

private:
    btDynamicsWorld& world_;
    const btCollisionObject& self_;
};

// A raycast vehicle that stands still while its chassis is kinematic.
class Vehicle : public btRaycastVehicle {
public:
    using btRaycastVehicle::btRaycastVehicle;
    void updateAction(btCollisionWorld* world, btScalar step) override {
        if (getRigidBody()->isStaticOrKinematicObject()) return;
        btRaycastVehicle::updateAction(world, step);
        castThisStep = true;
    }
    // Its wheel rays were cast in the last step, from the chassis where it now is: the
    // wheels' hard points, directions and suspension lengths are current.
    bool castThisStep = false;
};

struct CarRec {
    CarController* controller = nullptr;
    BodyRec* body = nullptr;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<Vehicle> vehicle;
    std::array<Ref<Object>, 4> wheels;
    float steer = 0;  // current front wheel angle, radians
    int gear = 1;
    int wheelsDown = 0;  // wheels whose ray met solid ground in the last step
};

// Two colliders by serial, lower first.
struct PairKey {
    uint64_t lo = 0, hi = 0;
    bool operator==(const PairKey&) const = default;
    bool operator<(const PairKey& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
};

struct Contact {
    PairKey key;
    ColliderRec* a = nullptr;  // the collider with serial key.lo
    ColliderRec* b = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normalOnB{0, 1, 0};  // pointing from b towards a
    float distance = 0;
    bool enters = false;  // deep enough (or a wheel on the ground) to count as a new contact
    bool trigger = false;
};

struct BulletWorld::Impl {
    explicit Impl(Engine& e);
    ~Impl();

    Engine& engine;  // for its log
    // Bullet's pools of contact manifolds and collision algorithms, 4,096 each by default,
    // are laid out (every page touched) when the world is made: a tenth of a short replay's
    // whole process. A level keeps far fewer alive; past the pools Bullet allocates.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    IndexedBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<BodyRec>> bodies;
    // Object::newestTransformStamp() when the bodies were last all looked at and found
    // matching their objects; 0 when a body joined or left since (look again).
    uint64_t bodiesSyncedAt = 0;
    // In join order. A collider that leaves empties its slot; the empty ones are dropped
    // once they are half the list, so a scene of a thousand pieces unloads without moving
    // the list's tail along for each.
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    size_t emptyColliderSlots = 0;
    std::vector<std::unique_ptr<CarRec>> cars;
    uint64_t nextSerial = 1;
    uint64_t steps = 0;
    uint64_t hash = kFnvOffset;  // FNV-1a over the bodies' states after each step
    bool hashing = true;         // whether each step folds into hash

    std::vector<PairKey> triggerPairs;  // overlapping after the last step, sorted
    std::vector<PairKey> touchPairs;    // touching after the last step, sorted
    std::vector<btBroadphaseProxy*> queryCandidates, queryKept;  // scratch of overlapSpheres
    struct ContactScratch {
        std::vector<Contact> triggers, solids;
        std::vector<PairKey> pairs;
    } scratch;  // of gatherAndDispatch
    // Static geometry whose object (or an ancestor) was written to since the last sync.
    std::vector<ColliderRec*> staticsToSync;
    uint64_t nextOrder = 1;
    // Joins held during a scene load, in the order they came.
    bool holding = false;
    std::vector<std::variant<RigidBody*, Collider*, CarController*>> held;

    // Bodies and colliders.
    BodyRec* bodyOf(const RigidBody& rb) const;
    ColliderRec* colliderOf(const Collider& c) const;
    CarRec* carOf(const CarController& c) const;
    BodyRec* resolveBody(const Collider& c) const;
    btTransform bodyFrame(const BodyRec& b, Vec3 objPos, Quat objRot) const;
    btTransform colliderWorld(const Collider& c) const;
    // The same from its object's world pose, already read.
    btTransform colliderWorld(const Collider& c, Vec3 objPos, Quat objRot) const;
    void buildShape(ColliderRec& r);
    void attachTo(ColliderRec& r, BodyRec& b);
    void place(ColliderRec& r);
    void unplace(ColliderRec& r, bool rebuild = true);
    void rebuildBody(BodyRec& b);
    void adoptColliders(BodyRec& b);
    void addBodyToWorld(BodyRec& b);
    void removeBodyFromWorld(BodyRec& b);
    void forgetPairs(uint64_t serial);
    void dropCollider(ColliderRec& r);
    ColliderRec* recOf(const btCollisionObject* o, int child) const;

    // Transforms.
    void syncBodies(bool applyMoves);
    void syncStatics();
    void writeBack();
    void placeFollowers(BodyRec& b);
    void watch(ColliderRec& r, bool on);
    void markStatics(Object& o);
    // FNV-1a of every body's pose and velocities folded onto `h`.
    uint64_t foldBodies(uint64_t h) const;
    void hashBodies();

    // Cars.
    void attachVehicle(CarRec& car, BodyRec& body);
    void detachVehicle(CarRec& car);
    void driveCars(float dt);
    void afterCars();
    void applyCarMassProperties(BodyRec& b);

    // Contacts.
    void gatherAndDispatch();
};

}  // namespace sc::bullet
