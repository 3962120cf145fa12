// Cars: the controller's inputs become engine, brake and steering values of a Bullet
// raycast vehicle before each step; the gearbox and the wheel objects follow after it.
#include <algorithm>
#include <cmath>
#include <string>

#include "backends/bullet/world_impl.hpp"

namespace sc::bullet {

namespace {

constexpr float kGravity = 9.81f;
// Below this speed (m/s) a reversed pedal drives instead of braking.
constexpr float kDirectionChangeSpeed = 1.0f;
constexpr float kRollInfluence = 0.1f;
constexpr int kWheels = 4;

// NaN becomes 0 because every comparison with NaN is false, so std::clamp would hand it on and one
// bad input would spread into the solver. The ranges used in this file all contain 0.
float clampf(float v, float lo, float hi) { return std::isnan(v) ? 0.0f : std::clamp(v, lo, hi); }

// Column 2 of the basis is the car's own z axis in world space, so the result is signed: positive
// along the nose, negative in reverse, and near 0 for a car sliding sideways.
float forwardSpeed(const btRigidBody& body) {
    return body.getWorldTransform().getBasis().getColumn(2).dot(body.getLinearVelocity());
}

// Share of the engine's force left at `speed` towards `limit`: full up to 90 % of it,
// then falling to nothing at the limit.
float engineFade(float speed, float limit) {
    if (limit <= 0) return 0;
    // With a limit of 50 the share is 1 up to 45, 0.5 at 47.5 and 0 at 50. Past the limit it stays
    // 0 instead of turning negative, so the engine never pulls back.
    return clampf((limit - speed) / (0.1f * limit), 0.0f, 1.0f);
}

// Ray against an oriented box, exactly. Bullet's general convex ray test loses precision
// on boxes far larger than the ray (a 1 km ground box tilts a car resting on it), so
// static boxes are handled here. Returns the hit fraction along from→to, or a value > 1.
btScalar rayBox(const btVector3& from, const btVector3& to, const btCollisionObject& o, btVector3& normal) {
    // The cast is valid only because the caller has checked for BOX_SHAPE_PROXYTYPE.
    const auto& box = static_cast<const btBoxShape&>(*o.getCollisionShape());
    btVector3 half = box.getHalfExtentsWithMargin();
    const btTransform& t = o.getWorldTransform();
    btVector3 a = t.invXform(from);
    btVector3 d = t.invXform(to) - a;
    // Slab test in the box's own frame: enter is the latest entry and leave the earliest exit over
    // the three axes. A ray from y = 1 to y = -1 over a box of half height 0.5 gets t0 = 0.75 and
    // t1 = 0.25, swaps them, and enters at 0.25 with sign 1, so the normal points up.
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
        // them, otherwise this axis sets no bound and the division is skipped.
        if (btFabs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i]) return 2;
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i];
        btScalar t1 = (half[i] - a[i]) / d[i];
        btScalar s = -1;
        if (t0 > t1) std::swap(t0, t1), s = 1;
        if (t0 > enter) enter = t0, axis = i, sign = s;
        leave = std::min(leave, t1);
        if (enter > leave) return 2;
    }
    if (axis < 0) return 2;  // starts inside: no surface to stand on
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    normal = t.getBasis() * n;
    return enter;
}

struct CastCallback : btCollisionWorld::ClosestRayResultCallback {
    CastCallback(const btVector3& from, const btVector3& to, const btCollisionObject& self)
        : ClosestRayResultCallback(from, to), self_(self) {}

    // Does more than filter: boxes are solved right here and then refused, so that Bullet's own
    // test never runs on them. Other solid shapes are let through and arrive in addSingleResult.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o || o == &self_) return false;
        if (o->getUserIndex() == kOwnerBody) return true;
        if (o->getUserIndex() != kOwnerCollider) return false;
        if (static_cast<const ColliderRec*>(o->getUserPointer())->trigger()) return false;
        if (o->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
        btVector3 n;
        btScalar f = rayBox(m_rayFromWorld, m_rayToWorld, *o, n);
        // The closest fraction starts at 1, so a miss (2) fails here, and so does a box behind a
        // nearer hit found earlier.
        if (f <= m_closestHitFraction) {
            // Only called from the const broadphase walk; the hit is this callback's result.
            auto& self = const_cast<CastCallback&>(*this);
            self.m_closestHitFraction = f;
            self.m_collisionObject = o;
            self.m_hitNormalWorld = n;
            self.m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, f);
            self.child = -1;
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound this index is the child's number, which recOf turns into a collider.
        // Without shape info -1 is kept, and recOf then takes the body's first solid.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    int child = -1;

private:
    const btCollisionObject& self_;
};

}  // namespace

// Wheels stand on solid geometry only: never on trigger volumes, never on their own car.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    CastCallback cb(from, to, self_);
    world_.rayTest(from, to, cb);
    if (!cb.hasHit()) {
        // A miss is recorded too, so hits holds one entry per cast, in casting order.
        hits.push_back({});
        return nullptr;
    }
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    hits.push_back({cb.m_collisionObject, cb.child, cb.m_hitPointWorld, result.m_hitNormalInWorld});
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

void BulletWorld::Impl::attachVehicle(CarRec& car, BodyRec& b) {
    // Called at the end of rebuildBody, when the body has its final frame and b.com is current.
    // Steering angle and gear live in the CarRec, so they outlast the vehicle object built here.
    car.body = &b;
    b.car = &car;
    const CarTuning& t = car.controller->tuning();
    car.raycaster = std::make_unique<WheelRaycaster>(world, *b.body);
    btRaycastVehicle::btVehicleTuning vt;
    vt.m_suspensionStiffness = t.suspensionStiffness;
    vt.m_suspensionCompression = t.damping;
    vt.m_suspensionDamping = t.damping;
    // Bullet wants this in centimetres: a travel of 0.3 m becomes 30.
    vt.m_maxSuspensionTravelCm = t.suspensionTravel * 100;
    vt.m_frictionSlip = t.grip;
    vt.m_maxSuspensionForce = t.mass * kGravity * 10;
    car.vehicle = std::make_unique<Vehicle>(vt, b.body.get(), car.raycaster.get());
    // Right, up and forward are axes 0, 1 and 2, which agrees with forwardSpeed reading column 2.
    car.vehicle->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < kWheels; ++i) {
        // Bullet's body origin is the centre of mass, so the mount is shifted by b.com. Wheels 0
        // and 1 are the front pair.
        btWheelInfo& w = car.vehicle->addWheel(toBt(t.wheelMount(i) - b.com), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                               t.suspensionTravel, t.wheelRadius, vt, i < 2);
        w.m_rollInfluence = kRollInfluence;
        // Carries the current angle over, so a rebuild in mid-turn doesn't snap the wheels
        // straight.
        w.m_steering = i < 2 ? car.steer : 0;
    }
    car.vehicle->resetSuspension();
    world.addAction(car.vehicle.get());
    Object& root = car.controller->object();
    for (int i = 0; i < kWheels; ++i) car.wheels[i] = root.find("Wheel" + std::to_string(i));
}

// The world and the vehicle hold plain pointers, so the order matters: out of the world first,
// then the vehicle, then the raycaster it uses. Calling it again does nothing.
void BulletWorld::Impl::detachVehicle(CarRec& car) {
    if (car.vehicle) world.removeAction(car.vehicle.get());
    car.vehicle.reset();
    car.raycaster.reset();
}

void BulletWorld::Impl::driveCars(float dt) {
    for (auto& p : cars) {
        CarRec& car = *p;
        if (!car.vehicle) continue;
        // castRay only appends, and gatherAndDispatch reads this list after the step, so hits of
        // the last step must go first.
        car.raycaster->hits.clear();
        car.vehicle->castThisStep = false;
        const CarController& cc = *car.controller;
        const CarTuning& t = cc.tuning();
        btRaycastVehicle& v = *car.vehicle;
        float speed = forwardSpeed(*car.body->body);

        float throttle = clampf(cc.throttleInput, -1, 1);
        float brake = clampf(cc.brakeInput, 0, 1);
        float handbrake = clampf(cc.handbrakeInput, 0, 1);
        float steer = clampf(cc.steerInput, -1, 1);
        // A disabled controller means a parked car: full foot brake, whatever the inputs still
        // say.
        if (!cc.enabled()) {
            throttle = 0;
            brake = 1;
            handbrake = 0;
            steer = 0;
        }

        float drive = 0;
        if (throttle > 0) {
            if (speed < -kDirectionChangeSpeed)
                brake = std::max(brake, throttle);
            else
                drive = throttle * engineFade(speed, t.topSpeed);
        } else if (throttle < 0) {
            if (speed > kDirectionChangeSpeed)
                brake = std::max(brake, -throttle);
            else
                drive = throttle * engineFade(-speed, t.reverseSpeed);
        }
        // Any braking cuts the engine completely, while the handbrake only scales it: at 0.5 half
        // of the drive is left.
        if (brake > 0) drive = 0;
        drive *= 1 - handbrake;

        // Rolling resistance when nothing else holds the wheels, so a coasting car slows.
        float rolling = t.mass * kGravity * 0.015f * dt / kWheels;
        // For 1200 kg and a step of 1/60 s, rolling is about 0.74 per wheel. The front wheels are
        // never pushed, so they get it even under throttle, as long as no brake is on.
        for (int i = 0; i < kWheels; ++i) {
            bool rear = i >= 2;
            float push = rear ? drive * t.engineForce : 0;
            float hold = brake * t.brakeForce;
            if (rear) hold = std::max(hold, handbrake * t.handbrakeForce);
            if (push == 0 && hold == 0) hold = rolling;
            v.applyEngineForce(push, i);
            v.setBrake(hold, i);
        }

        // Less lock at speed, and the wheels turn at a finite rate.
        float lock = t.maxSteerDegrees * kDegToRad * (1 - 0.5f * clampf(std::fabs(speed) / t.topSpeed, 0, 1));
        // A lock of 30 degrees is 22.5 at half the top speed and 15 at or above it.
        float target = steer * lock;
        float maxTurn = t.steerSpeed * kDegToRad * dt;
        // At 120 degrees per second and a step of 1/60 s the angle moves by at most 2 degrees
        // towards its target.
        car.steer += std::clamp(target - car.steer, -maxTurn, maxTurn);
        v.setSteeringValue(car.steer, 0);
        v.setSteeringValue(car.steer, 1);
    }
}

void BulletWorld::Impl::afterCars() {
    for (auto& p : cars) {
        CarRec& car = *p;
        if (!car.vehicle) continue;
        // Read before the wheel transforms below, which clear the rays' contact flags.
        car.wheelsDown = 0;
        for (int i = 0; i < car.vehicle->getNumWheels(); ++i)
            car.wheelsDown += car.vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
        const CarController& cc = *car.controller;
        const CarTuning& t = cc.tuning();
        float speed = forwardSpeed(*car.body->body);
        int gears = std::max(1, t.gears);
        // Top speed 50 with 5 gears gives bands of 10: third comes in above 20, and second returns
        // below 10 * (3 - 1.1) = 19. The gap stops the gearbox hunting around a boundary.
        float band = t.topSpeed / static_cast<float>(gears);
        // Between -0.5 and 0.5 m/s the pedal decides, so reverse shows as soon as it is asked for
        // from a standstill.
        bool reversing = speed < -0.5f || (speed <= 0.5f && cc.enabled() && cc.throttleInput < 0);
        if (reversing) {
            car.gear = -1;
        } else {
            if (car.gear < 1) car.gear = 1;
            while (car.gear < gears && speed > band * static_cast<float>(car.gear)) ++car.gear;
            while (car.gear > 1 && speed < band * (static_cast<float>(car.gear) - 1.1f)) --car.gear;
        }

        Object& root = cc.object();
        Quat chassis = root.rotation();
        for (int i = 0; i < kWheels; ++i) {
            Object* w = car.wheels[i].get();
            if (!w) continue;
            btWheelInfo& info = car.vehicle->getWheelInfo(i);
            btVector3 at;
            if (car.vehicle->castThisStep) {
                // The wheel's place as Bullet would compute it again from what its ray just
                // found; the rest of Bullet's wheel transform (its basis) is not used here.
                const btWheelInfo::RaycastInfo& ray = info.m_raycastInfo;
                at = ray.m_hardPointWS + ray.m_wheelDirectionWS * ray.m_suspensionLength;
                info.m_raycastInfo.m_isInContact = false;  // as Bullet's recomputation leaves it
            } else {
                car.vehicle->updateWheelTransform(i, false);
                at = info.m_worldTransform.getOrigin();
            }
            w->setPosition(fromBt(at));
            // Applied from right to left: the wheel rolls about its axle, then steers, then takes
            // the chassis rotation that writeBack has just stored.
            w->setRotation(chassis * Quat::angleAxis(info.m_steering * kRadToDeg, Vec3::up()) *
                           Quat::angleAxis(std::fmod(info.m_rotation * kRadToDeg, 360.0f), Vec3::right()));
        }
    }
}

void BulletWorld::joinNow(CarController& cc) {
    Impl& w = *impl_;
    if (w.carOf(cc)) return;
    auto rec = std::make_unique<CarRec>();
    CarRec& car = *rec;
    car.controller = &cc;
    w.cars.push_back(std::move(rec));
    link(cc, this, &car);
    // Takes the first body that has already joined; its rebuild then attaches the vehicle. If none
    // has, joinNow for the rigid body finds this record later, so either may join first.
    for (RigidBody* rb : cc.object().getAll<RigidBody>())
        if (BodyRec* b = w.bodyOf(*rb)) {
            b->car = &car;
            w.rebuildBody(*b);
            break;
        }
}

void BulletWorld::leave(CarController& cc) {
    settled();
    Impl& w = *impl_;
    CarRec* car = w.carOf(cc);
    if (!car) return;
    w.detachVehicle(*car);
    // The body outlives the car's record, so its pointer is cleared before the record is erased.
    if (car->body) car->body->car = nullptr;
    link(cc, nullptr, nullptr);
    auto it = std::find_if(w.cars.begin(), w.cars.end(), [car](auto& p) { return p.get() == car; });
    w.cars.erase(it);
}

void BulletWorld::changed(CarController& cc) {
    settled();
    CarRec* car = impl_->carOf(cc);
    // The rebuild takes in the new mass properties and creates the vehicle afresh from the changed
    // tuning.
    if (car && car->body) impl_->rebuildBody(*car->body);
}

float BulletWorld::speed(const CarController& cc) const {
    settled();
    CarRec* car = impl_->carOf(cc);
    if (!car || !car->body || !car->body->added) return 0;
    return forwardSpeed(*car->body->body);
}

int BulletWorld::gear(const CarController& cc) const {
    settled();
    CarRec* car = impl_->carOf(cc);
    return car ? car->gear : 1;
}

int BulletWorld::wheelsOnGround(const CarController& cc) const {
    settled();
    CarRec* car = impl_->carOf(cc);
    if (!car || !car->vehicle || !car->body || !car->body->added) return 0;
    // Counted in afterCars, because the wheels' own contact flags may be cleared by the time this
    // is asked.
    return car->wheelsDown;
}

}  // namespace sc::bullet
