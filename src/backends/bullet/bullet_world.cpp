/*
 * Keeps a Bullet dynamics world in step with the scene's rigid bodies, colliders and cars, and
 * answers overlap queries on it. Joining a component builds a record that is linked from the
 * component and owned by the world; joins made during a load can be queued and are settled before
 * the next access that needs them. A step pulls object poses in, drives cars, simulates, writes
 * poses back, then delivers contacts. Transform stamps tell poses written by the game from those
 * written here. Rebuilding a body is the common path for changes to its mass, colliders or car.
 */
#include "backends/bullet/bullet_world.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "backends/bullet/world_impl.hpp"

namespace sc::bullet {

namespace {

constexpr float kGravity = 9.81f;
// A kinematic body whose object jumps further than this in one tick was put there, not
// driven there: it teleports instead of sweeping everything in between at huge speed.
constexpr float kKinematicTeleportDistance = 5.0f;
// The limit for turning. Both limits must hold for a sweep, so a move of 1 with a turn of 120
// degrees still teleports.
constexpr float kKinematicTeleportDegrees = 90.0f;

btTransform pose(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

}  // namespace

// ---------------------------------------------------------------- world

BulletWorld::Impl::Impl(Engine& e) : engine(e) {
    world.setGravity(btVector3(0, -kGravity, 0));
    // Only awake objects are re-boxed each step; static geometry is re-boxed when it moves.
    world.setForceUpdateAllAabbs(false);
}

BulletWorld::Impl::~Impl() {
    // The world holds plain pointers to actions and objects that the records own, so it has to let
    // go of them here, while the records still exist. Vehicles go first because they act on the
    // bodies removed next.
    for (auto& c : cars)
        if (c->vehicle) world.removeAction(c->vehicle.get());
    for (auto& b : bodies) removeBodyFromWorld(*b);
    for (auto& c : colliders)
        if (c && c->standalone && c->placed) world.removeCollisionObject(c->standalone.get());
}

BulletWorld::BulletWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

BulletWorld::~BulletWorld() {
    // The components outlive us when the engine tears down after its services: cut them loose.
    for (auto& h : impl_->held) std::visit([](auto* c) { link(*c, nullptr, nullptr); }, h);
    for (auto& c : impl_->cars) link(*c->controller, nullptr, nullptr);
    for (auto& b : impl_->bodies) link(*b->rb, nullptr, nullptr);
    // A slot is null once its collider has left, until dropCollider() compacts the list.
    for (auto& c : impl_->colliders)
        if (c) link(*c->collider, nullptr, nullptr);
}

// Releasing the hold does not join anything by itself: the queue is worked off by the next call
// that goes through settled().
void BulletWorld::holdJoins(bool hold) { impl_->holding = hold; }

// Performs the queued joins in the order they were asked for. The list is swapped out first, so a
// settled() reached from inside a join sees an empty queue and returns instead of starting over.
void BulletWorld::settle() {
    Impl& w = *impl_;
    if (w.held.empty()) return;
    std::vector<std::variant<RigidBody*, Collider*, CarController*>> held;
    held.swap(w.held);
    for (auto& h : held)
        std::visit(
            [this](auto* c) {
                // Takes back the link without a record that hold() made, so that joinNow() starts
                // from the same state as in a direct join.
                link(*c, nullptr, nullptr);
                joinNow(*c);
            },
            h);
    held.clear();
    // Joins queued in the meantime must stay in the list; swapping then would throw them away with
    // the local vector.
    if (w.held.empty()) w.held.swap(held);  // keeps its storage for the next load
}

void BulletWorld::settled() const {
    // Held joins are owed to every reader, const ones too.
    if (!impl_->held.empty()) const_cast<BulletWorld*>(this)->settle();
}

// Queues the component and returns true while joins are held. The link without a record marks it
// as queued: asking again adds no second entry, and lookups such as bodyOf() find nothing until
// settle() builds the record.
template <class C>
bool BulletWorld::hold(C& c) {
    if (!impl_->holding) return false;
    if (!c.inWorld()) {
        link(c, this, nullptr);
        impl_->held.emplace_back(&c);
    }
    return true;
}

// Joins still queued go before this one, so that serials and the order of bodies and colliders
// follow the order of the calls.
void BulletWorld::join(RigidBody& rb) {
    if (hold(rb)) return;
    settled();
    joinNow(rb);
}

void BulletWorld::join(Collider& c) {
    if (hold(c)) return;
    settled();
    joinNow(c);
}

void BulletWorld::join(CarController& cc) {
    if (hold(cc)) return;
    settled();
    joinNow(cc);
}

uint64_t BulletWorld::stepCount() const { return impl_->steps; }
uint64_t BulletWorld::stateHash() const {
    settled();
    return impl_->hash;
}

// The counters by which Bullet's dynamic tree broadphase spreads its upkeep over several steps.
// They are not part of the bodies' poses or velocities, so the state hash does not cover them. The
// order of the sixteen values is the format setBroadphaseState() reads.
std::vector<uint64_t> BulletWorld::broadphaseState() const {
    settled();
    const btDbvtBroadphase& b = impl_->broadphase;
    // Going through 32 unsigned bits keeps a negative counter from being sign-extended: -1 is
    // stored as 4294967295 and comes back as -1.
    auto u = [](int v) { return static_cast<uint64_t>(static_cast<uint32_t>(v)); };
    // The ratio is a floating-point number; its bits are copied rather than its value converted,
    // so it returns exactly. The assertion stops a build where Bullet's scalar is not 32 bits
    // wide.
    uint32_t ratio;
    static_assert(sizeof ratio == sizeof b.m_updates_ratio);
    std::memcpy(&ratio, &b.m_updates_ratio, sizeof ratio);
    return {u(b.m_stageCurrent), u(b.m_fupdates), u(b.m_dupdates), u(b.m_cupdates), u(b.m_newpairs),
            u(b.m_fixedleft), b.m_updates_call, b.m_updates_done, ratio, u(b.m_pid), u(b.m_cid), u(b.m_gid),
            b.m_sets[0].m_opath, u(b.m_sets[0].m_lkhd), b.m_sets[1].m_opath, u(b.m_sets[1].m_lkhd)};
}

void BulletWorld::setBroadphaseState(const std::vector<uint64_t>& s) {
    // Queued joins add proxies to the broadphase and so advance these counters; they have to
    // happen before the values are set, not after.
    settled();
    // A list of another length is ignored and leaves the broadphase as it is.
    if (s.size() != 16) return;
    btDbvtBroadphase& b = impl_->broadphase;
    auto i = [](uint64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); };
    b.m_stageCurrent = i(s[0]);
    b.m_fupdates = i(s[1]);
    b.m_dupdates = i(s[2]);
    b.m_cupdates = i(s[3]);
    b.m_newpairs = i(s[4]);
    b.m_fixedleft = i(s[5]);
    b.m_updates_call = static_cast<unsigned>(s[6]);
    b.m_updates_done = static_cast<unsigned>(s[7]);
    const auto ratio = static_cast<uint32_t>(s[8]);
    std::memcpy(&b.m_updates_ratio, &ratio, sizeof ratio);
    b.m_pid = i(s[9]);
    b.m_cid = i(s[10]);
    b.m_gid = i(s[11]);
    b.m_sets[0].m_opath = static_cast<unsigned>(s[12]);
    b.m_sets[0].m_lkhd = i(s[13]);
    b.m_sets[1].m_opath = static_cast<unsigned>(s[14]);
    b.m_sets[1].m_lkhd = i(s[15]);
    // A world whose bodies all left cleans its pairs up at its next step.
    b.m_needcleanup = true;
}

void BulletWorld::setStepHashing(bool on) { impl_->hashing = on; }
bool BulletWorld::stepHashing() const { return impl_->hashing; }

// Starts from the fixed offset, so it depends on the present poses and velocities alone, while
// stateHash() carries the history of the hashed steps.
uint64_t BulletWorld::currentStateHash() const {
    settled();
    return impl_->foldBodies(kFnvOffset);
}

size_t BulletWorld::bodyCount() const {
    settled();
    return impl_->bodies.size();
}

size_t BulletWorld::colliderCount() const {
    settled();
    return impl_->colliders.size() - impl_->emptyColliderSlots;
}

// Does not settle the queue first, unlike the other counts, since that would leave nothing to
// report.
size_t BulletWorld::heldJoins() const { return impl_->held.size(); }

// One object serves several interfaces. The shared pointers made here alias the same owner, so
// whichever of them is released last destroys the world; setPhysics() gets a plain pointer.
std::shared_ptr<BulletWorld> installBulletPhysics(Engine& engine) {
    auto world = std::make_shared<BulletWorld>(engine);
    engine.setPhysics(world.get());
    engine.setTransformWatcher(std::shared_ptr<TransformWatcher>(world, static_cast<TransformWatcher*>(world.get())));
    engine.provide<Physics>(std::shared_ptr<Physics>(world, static_cast<Physics*>(world.get())));
    engine.provide<PhysicsBackend>(std::shared_ptr<PhysicsBackend>(world, static_cast<PhysicsBackend*>(world.get())));
    return world;
}

// ---------------------------------------------------------------- lookups

BodyRec* BulletWorld::Impl::bodyOf(const RigidBody& rb) const {
    // Null for a component that has no record, which includes one whose join is still queued.
    // Callers rely on that to do nothing.
    return static_cast<BodyRec*>(BulletWorld::handle(rb));
}
ColliderRec* BulletWorld::Impl::colliderOf(const Collider& c) const {
    return static_cast<ColliderRec*>(BulletWorld::handle(c));
}
CarRec* BulletWorld::Impl::carOf(const CarController& c) const {
    return static_cast<CarRec*>(BulletWorld::handle(c));
}

// Finds the nearest body at or above the collider's object. A body that has not joined yet is
// passed over; it collects its colliders itself in adoptColliders() when it joins.
BodyRec* BulletWorld::Impl::resolveBody(const Collider& c) const {
    for (const Object* o = &c.object(); o; o = o->parent())
        for (RigidBody* rb : o->getAll<RigidBody>())
            if (rb->isActiveAndEnabled())
                if (BodyRec* b = bodyOf(*rb)) return b;
    return nullptr;
}

ColliderRec* BulletWorld::Impl::recOf(const btCollisionObject* o, int child) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kOwnerCollider) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kOwnerBody) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (b->solids.empty()) return nullptr;
        // The child index of a compound equals the position in `solids`, as set by rebuildBody().
        // An index out of range falls back to the first solid: with three solids, 2 gives the
        // third, while -1 and 3 give the first.
        if (child < 0 || child >= static_cast<int>(b->solids.size())) child = 0;
        return b->solids[child];
    }
    return nullptr;
}

btTransform BulletWorld::Impl::bodyFrame(const BodyRec& b, Vec3 objPos, Quat objRot) const {
    // Bullet puts a body's origin at its centre of mass, the scene at the object's own origin. An
    // unrotated object at height 1 with its centre of mass at y -0.3 has its body at height 0.7.
    // writeBack() undoes this.
    return pose(objPos + objRot * b.com, objRot);
}

btTransform BulletWorld::Impl::colliderWorld(const Collider& c) const {
    const Object& o = c.object();
    return colliderWorld(c, o.position(), o.rotation());
}

btTransform BulletWorld::Impl::colliderWorld(const Collider& c, Vec3 objPos, Quat objRot) const {
    // The scale has to be applied to the centre by hand, since a Bullet transform carries none;
    // buildShape() puts it into the shape's size. A centre at x 1 under a scale of 2 lies 2 from
    // the object.
    return pose(objPos + objRot * scale(c.center(), c.object().lossyScale()), objRot);
}

// ---------------------------------------------------------------- shapes

void BulletWorld::Impl::buildShape(ColliderRec& r) {
    // Replaces the record's shape. The result depends on whether the collider belongs to a body,
    // so it has to run again when the collider gains or loses one, before the collider is placed.
    const Collider& c = *r.collider;
    Vec3 s = c.object().lossyScale();
    // Sizes take the scale without its sign: a width of 2 under a scale of -3 gives a half extent
    // of 3. Mesh vertices further down use the signed scale, so that a mirrored mesh stays
    // mirrored.
    Vec3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    // Keeps flat or zero-sized shapes from degenerating; half extents and radii are at least
    // 0.001.
    auto positive = [](float v) { return std::max(v, 1e-3f); };
    r.mesh.reset();
    switch (c.kind()) {
        case Collider::Kind::Box: {
            Vec3 size = scale(static_cast<const BoxCollider&>(c).size(), a);
            r.shape = std::make_unique<btBoxShape>(
                btVector3(positive(size.x * 0.5f), positive(size.y * 0.5f), positive(size.z * 0.5f)));
            break;
        }
        case Collider::Kind::Sphere: {
            float k = std::max({a.x, a.y, a.z});
            r.shape = std::make_unique<btSphereShape>(positive(static_cast<const SphereCollider&>(c).radius() * k));
            break;
        }
        case Collider::Kind::Capsule: {
            auto& cc = static_cast<const CapsuleCollider&>(c);
            float radius = positive(cc.radius() * std::max(a.x, a.z));
            // Bullet's capsule takes the distance between the centres of its round ends, not the
            // whole height: height 2 with radius 0.5 gives 1. A capsule lower than its own
            // diameter becomes a sphere.
            float cyl = std::max(cc.height() * a.y - 2 * radius, 0.0f);
            r.shape = std::make_unique<btCapsuleShape>(radius, cyl);
            break;
        }
        case Collider::Kind::Cylinder: {
            auto& cc = static_cast<const CylinderCollider&>(c);
            float radius = positive(cc.radius() * std::max(a.x, a.z));
            // The cylinder shape takes half extents, so a height of 2 goes in as 1, unlike the
            // capsule's length above.
            r.shape = std::make_unique<btCylinderShape>(btVector3(radius, positive(cc.height() * a.y * 0.5f), radius));
            break;
        }
        case Collider::Kind::ConvexMesh:
        case Collider::Kind::TriangleMesh: {
            auto& mc = static_cast<const MeshCollider&>(c);
            const auto& v = mc.vertices();
            const auto& idx = mc.indices();
            // Bullet's triangle mesh shape is meant for geometry that does not move, so it is used
            // only where no body is found above the collider.
            bool concave = c.kind() == Collider::Kind::TriangleMesh && !resolveBody(c) && idx.size() >= 3;
            if (c.kind() == Collider::Kind::TriangleMesh && !concave)
                engine.log().warning("MeshCollider on '" + c.object().name() +
                                     "': a triangle mesh on a rigid body (or without triangles) collides as its hull");
            if (concave) {
                r.mesh = std::make_unique<btTriangleMesh>();
                // One or two indices left over at the end are ignored: seven indices give two
                // triangles. A triangle that names a vertex beyond the list is skipped, not
                // treated as an error.
                for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                    if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
                    r.mesh->addTriangle(toBt(scale(v[idx[i]], s)), toBt(scale(v[idx[i + 1]], s)),
                                        toBt(scale(v[idx[i + 2]], s)));
                }
                if (r.mesh->getNumTriangles() > 0) {
                    // The shape refers to the triangle mesh without owning it, which is why the
                    // record keeps `mesh` alongside.
                    r.shape = std::make_unique<btBvhTriangleMeshShape>(r.mesh.get(), true);
                    break;
                }
                // Not one triangle was usable, so the collider goes on to become a hull of its
                // vertices.
                r.mesh.reset();
            }
            auto hull = std::make_unique<btConvexHullShape>();
            // Adding points without updating the bounds leaves one recalculation for the end
            // instead of one per point. A mesh without vertices gets a single point, so that the
            // hull still has bounds.
            for (const Vec3& p : v) hull->addPoint(toBt(scale(p, s)), false);
            if (v.empty()) hull->addPoint(btVector3(0, 0, 0), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            r.shape = std::move(hull);
            break;
        }
    }
}

// ---------------------------------------------------------------- bodies

void BulletWorld::Impl::addBodyToWorld(BodyRec& b) {
    b.added = true;
    // Two kinematic bodies do not collide, nor does a kinematic body with static geometry, as
    // neither could push the other. Triggers are absent from both masks: the contact code finds
    // their overlaps by queries of its own.
    if (b.kinematic)
        world.addRigidBody(b.body.get(), kGroupKinematic, kGroupDynamic);
    else
        world.addRigidBody(b.body.get(), kGroupDynamic, kGroupDynamic | kGroupStatic | kGroupKinematic);
}

void BulletWorld::Impl::removeBodyFromWorld(BodyRec& b) {
    if (!b.added) return;
    b.added = false;
    world.removeRigidBody(b.body.get());
}

void BulletWorld::Impl::applyCarMassProperties(BodyRec& b) {
    if (!b.car) return;
    // The tuning wins over mass, centre of mass and damping set on the body itself, at every
    // rebuild. A car 1.5 high gets its centre of mass 0.45 below the object's origin.
    const CarTuning& t = b.car->controller->tuning();
    // A low centre of mass keeps a stunt car on its wheels through turns and landings.
    BulletWorld::assignMassProperties(*b.rb, t.mass, Vec3{0, -0.3f * t.size.y, 0}, t.drag, 0.1f);
}

// Recomputes everything about a body from its component and colliders and puts it back
// in the world at its object's pose. Velocities survive unless the kinematic flag flipped.
void BulletWorld::Impl::rebuildBody(BodyRec& b) {
    CarRec* car = b.car;
    // The vehicle works on the Bullet body, so it comes off before the body is changed and goes
    // back on as the last step, when shape, mass and pose are final.
    if (car) detachVehicle(*car);
    removeBodyFromWorld(b);
    // Has to come before the mass, centre of mass and damping are read below, as it may change all
    // of them.
    applyCarMassProperties(b);

    const RigidBody& rb = *b.rb;
    const Object& o = rb.object();
    bool wasKinematic = b.kinematic;
    b.kinematic = rb.isKinematic();
    b.com = rb.centerOfMass();
    b.objPos = o.position();
    b.objRot = o.rotation();
    // Remembering the stamp together with the pose keeps syncBodies() from taking this pose for a
    // new move by the game.
    b.objStamp = o.transformStamp();
    btTransform frame = bodyFrame(b, b.objPos, b.objRot);
    btTransform inv = frame.inverse();

    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (size_t i = 0; i < b.solids.size(); ++i) {
        ColliderRec& c = *b.solids[i];
        // The index must match the order in which the children are added, because recOf() uses it
        // to get from a contact back to its collider.
        c.child = static_cast<int>(i);
        c.local = inv * colliderWorld(*c.collider);
        compound->addChildShape(c.local, c.shape.get());
    }
    // Triggers stay out of the compound, as they must not push anything; they keep their pose
    // relative to the body for placeFollowers().
    for (ColliderRec* t : b.triggers) t->local = inv * colliderWorld(*t->collider);

    btRigidBody& body = *b.body;
    // The body must point to the new compound before the assignment below frees the old one.
    body.setCollisionShape(compound.get());
    b.compound = std::move(compound);
    body.setWorldTransform(frame);
    // Bullet derives a kinematic body's velocity from the difference between these two transforms.
    // Setting both alike means the rebuild itself counts as no motion.
    body.setInterpolationWorldTransform(frame);
    body.setDamping(rb.linearDamping(), rb.angularDamping());
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        // Without solids there is no shape to work the inertia out from. A tenth of the mass
        // stands in on each axis, so 50 kg gives 5.
        if (!b.solids.empty())
            b.compound->calculateLocalInertia(rb.mass(), inertia);
        else
            inertia = btVector3(1, 1, 1) * (rb.mass() * 0.1f);
        body.setMassProps(rb.mass(), inertia);
        if (wasKinematic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        // The state is forced because Bullet's ordinary setter does not leave
        // DISABLE_DEACTIVATION, which a body that was kinematic or belonged to a car still has. A
        // car's body stays awake; others may fall asleep.
        body.forceActivationState(car ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        body.activate(true);
    }
    body.updateInertiaTensor();
    body.clearForces();
    addBodyToWorld(b);
    placeFollowers(b);
    if (car) attachVehicle(*car, b);
}

void BulletWorld::Impl::placeFollowers(BodyRec& b) {
    const btTransform& t = b.body->getWorldTransform();
    for (ColliderRec* c : b.triggers) {
        c->standalone->setWorldTransform(t * c->local);
        // Followers are marked as sleeping, so the world's own pass over the boxes skips them.
        // Without this their broadphase box would stay behind and queries would miss the trigger.
        world.updateSingleAabb(c->standalone.get());
    }
}

// Takes over the live colliders of the body's object and of descendants without a body
// of their own.
void BulletWorld::Impl::adoptColliders(BodyRec& b) {
    // Walks down from the body's object. A descendant with a joined, active body keeps its whole
    // subtree, hence the `continue` before its children are pushed. The caller has to rebuild the
    // body afterwards.
    std::vector<Object*> stack{&b.rb->object()};
    std::vector<ColliderRec*> moving;
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o != &b.rb->object()) {
            bool ownBody = false;
            for (RigidBody* rb : o->getAll<RigidBody>()) ownBody |= rb->isActiveAndEnabled() && bodyOf(*rb);
            if (ownBody) continue;
        }
        for (Collider* c : o->getAll<Collider>())
            if (ColliderRec* r = colliderOf(*c)) moving.push_back(r);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
    // Serial order makes the order of the compound's children independent of the walk. It also
    // decides which solid comes first, the one that stands for the chassis in wheel contacts.
    std::sort(moving.begin(), moving.end(), [](auto* x, auto* y) { return x->serial() < y->serial(); });
    for (ColliderRec* r : moving) {
        if (r->body == &b) continue;
        unplace(*r);
        // A triangle mesh that was static geometry until now has to become a hull, as it is about
        // to move.
        buildShape(*r);
        attachTo(*r, b);
    }
}

void BulletWorld::joinNow(RigidBody& rb) {
    if (impl_->bodyOf(rb)) return;
    // Written as a negated comparison so that NaN is caught along with zero and negative masses;
    // infinity is caught by the second test.
    if (!(rb.mass() > 0) || !std::isfinite(rb.mass())) {
        impl_->engine.log().warning("RigidBody on '" + rb.object().name() + "': mass must be a positive number of kg, got " +
                                    std::to_string(rb.mass()) + "; using 1");
        assignMassProperties(rb, 1, rb.centerOfMass(), rb.linearDamping(), rb.angularDamping());
    }
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.rb = &rb;
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, nullptr);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kOwnerBody);
    b.body->setUserPointer(&b);
    b.kinematic = rb.isKinematic();
    impl_->bodies.push_back(std::move(rec));
    // Zero means the bodies are not known to match their objects, so the next syncBodies() looks
    // at them even if no transform was written.
    impl_->bodiesSyncedAt = 0;
    // The link has to be in place before colliders are adopted, because buildShape() finds the
    // body through it when it chooses between triangle mesh and hull.
    link(rb, this, &b);
    if (CarController* cc = rb.object().get<CarController>())
        if (CarRec* car = impl_->carOf(*cc)) b.car = car;
    impl_->adoptColliders(b);
    impl_->rebuildBody(b);
}

void BulletWorld::leave(RigidBody& rb) {
    settled();
    Impl& w = *impl_;
    BodyRec* b = w.bodyOf(rb);
    if (!b) return;
    if (b->car) {
        w.detachVehicle(*b->car);
        b->car->body = nullptr;
    }
    w.removeBodyFromWorld(*b);
    // A copy, because the record that owns these lists is destroyed below, before the colliders
    // are placed again.
    std::vector<ColliderRec*> orphans = b->solids;
    orphans.insert(orphans.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderRec* c : orphans) {
        if (c->standalone) {
            w.world.removeCollisionObject(c->standalone.get());
            c->standalone.reset();
        }
        c->body = nullptr;
        c->child = -1;
        c->placed = false;
    }
    // From here on resolveBody() passes over this body, so place() below cannot attach the orphans
    // to it again.
    link(rb, nullptr, nullptr);
    auto it = std::find_if(w.bodies.begin(), w.bodies.end(), [b](auto& p) { return p.get() == b; });
    w.bodies.erase(it);
    w.bodiesSyncedAt = 0;
    // Colliders that stay live fall back to an outer body or become static geometry; those
    // going down with the object wait for their own leave.
    std::sort(orphans.begin(), orphans.end(), [](auto* x, auto* y) { return x->serial() < y->serial(); });
    bool objectStays = rb.object().activeInHierarchy() && !rb.object().destroyed();
    for (ColliderRec* c : orphans)
        if (objectStays && c->collider->isActiveAndEnabled() && c->collider->object().activeInHierarchy()) {
            // Free of the body, a triangle mesh may go back from its hull to real triangles.
            w.buildShape(*c);
            w.place(*c);
        }
}

void BulletWorld::changed(RigidBody& rb) {
    settled();
    if (BodyRec* b = impl_->bodyOf(rb)) impl_->rebuildBody(*b);
}

Vec3 BulletWorld::velocity(const RigidBody& rb) const {
    settled();
    BodyRec* b = impl_->bodyOf(rb);
    return b ? fromBt(b->body->getLinearVelocity()) : Vec3{};
}

void BulletWorld::setVelocity(RigidBody& rb, Vec3 v) {
    settled();
    BodyRec* b = impl_->bodyOf(rb);
    if (!b || b->kinematic) return;
    b->body->setLinearVelocity(toBt(v));
    // A sleeping body would keep the new velocity without moving, so it is woken up.
    b->body->activate(true);
}

Vec3 BulletWorld::angularVelocity(const RigidBody& rb) const {
    settled();
    BodyRec* b = impl_->bodyOf(rb);
    return b ? fromBt(b->body->getAngularVelocity()) : Vec3{};
}

void BulletWorld::setAngularVelocity(RigidBody& rb, Vec3 w) {
    settled();
    BodyRec* b = impl_->bodyOf(rb);
    if (!b || b->kinematic) return;
    b->body->setAngularVelocity(toBt(w));
    b->body->activate(true);
}

void BulletWorld::addForce(RigidBody& rb, Vec3 v, ForceMode mode) {
    settled();
    BodyRec* b = impl_->bodyOf(rb);
    if (!b || b->kinematic) return;
    btRigidBody& body = *b->body;
    // An acceleration is turned into a force that acts during the next step: 10 on a body of 1200
    // kg is a force of 12000, so mass cancels out. The other branch changes the velocity at once,
    // whatever the mass.
    if (mode == ForceMode::Acceleration)
        body.applyCentralForce(toBt(v) * rb.mass());
    else
        body.setLinearVelocity(body.getLinearVelocity() + toBt(v));
    body.activate(true);
}

void BulletWorld::move(RigidBody& rb, std::optional<Vec3> position, std::optional<Quat> rotation) {
    settled();
    BodyRec* b = impl_->bodyOf(rb);
    if (!b) return;
    // The request is only noted here and carried out at the next step. A later call before then
    // replaces the same part, while position and rotation may come from separate calls.
    if (position) b->movePos = position;
    if (rotation) b->moveRot = rotation->normalized();
}

// ---------------------------------------------------------------- colliders

// Puts a collider into a body's lists (a trigger gets an object of its own that follows
// the body); the caller rebuilds the body.
void BulletWorld::Impl::attachTo(ColliderRec& r, BodyRec& b) {
    r.body = &b;
    r.placed = true;
    // A solid gets no collision object of its own: it exists in the world as a child of the body's
    // compound, once the body is rebuilt.
    if (!r.trigger()) {
        b.solids.push_back(&r);
        return;
    }
    b.triggers.push_back(&r);
    r.standalone = std::make_unique<btCollisionObject>();
    r.standalone->setCollisionShape(r.shape.get());
    r.standalone->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    r.standalone->setUserIndex(kOwnerCollider);
    r.standalone->setUserPointer(&r);
    r.standalone->setActivationState(ISLAND_SLEEPING);
    // The empty mask keeps Bullet from forming pairs for triggers during the step.
    world.addCollisionObject(r.standalone.get(), kGroupTrigger, 0);
}

// Needs a shape already built. The collider goes to the nearest body, which is rebuilt with it, or
// becomes a static object that syncStatics() moves when its object is written to.
void BulletWorld::Impl::place(ColliderRec& r) {
    if (r.placed) return;
    if (BodyRec* b = resolveBody(*r.collider)) {
        attachTo(r, *b);
        rebuildBody(*b);
        return;
    }
    r.body = nullptr;
    r.standalone = std::make_unique<btCollisionObject>();
    r.standalone->setCollisionShape(r.shape.get());
    r.standalone->setUserIndex(kOwnerCollider);
    r.standalone->setUserPointer(&r);
    r.lastPos = r.collider->object().position();
    r.lastRot = r.collider->object().rotation();
    r.standalone->setWorldTransform(colliderWorld(*r.collider, r.lastPos, r.lastRot));
    if (r.trigger()) {
        r.standalone->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(r.standalone.get(), kGroupTrigger, 0);
    } else {
        r.standalone->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(r.standalone.get(), kGroupStatic, kGroupDynamic);
    }
    r.standalone->setActivationState(ISLAND_SLEEPING);
    r.placed = true;
    r.lastStamp = r.collider->object().transformStamp();
    watch(r, true);
}

void BulletWorld::Impl::watch(ColliderRec& r, bool on) {
    // The object counts its watchers, so each +1 needs exactly one -1; a repeated call must not
    // count again.
    if (r.watched == on) return;
    r.watched = on;
    r.collider->object().watchTransform(on ? 1 : -1);
    // The sync list holds plain pointers, so a record that is no longer watched has to leave it
    // before it can be destroyed.
    if (!on && r.dirty) {
        r.dirty = false;
        staticsToSync.erase(std::remove(staticsToSync.begin(), staticsToSync.end(), &r), staticsToSync.end());
    }
}

// Marks the static geometry at and below `o` for the next sync, going down only where
// something is watched.
void BulletWorld::Impl::markStatics(Object& o) {
    if (o.transformWatches() > 0)
        for (Collider* c : o.getAll<Collider>())
            if (ColliderRec* r = colliderOf(*c); r && r->watched && !r->dirty) {
                // The flag keeps a record from being listed twice when its object moves several
                // times between two syncs.
                r->dirty = true;
                staticsToSync.push_back(r);
            }
    for (Object* child : o.children())
        if (child->watchedBelow()) markStatics(*child);
}

void BulletWorld::transformsTouched(Object& moved) {
    settled();
    impl_->markStatics(moved);
}

void BulletWorld::Impl::unplace(ColliderRec& r, bool rebuild) {
    if (!r.placed) return;
    r.placed = false;
    watch(r, false);
    if (r.standalone) {
        world.removeCollisionObject(r.standalone.get());
        r.standalone.reset();
    }
    if (BodyRec* b = r.body) {
        r.body = nullptr;
        // Looks in both lists instead of asking trigger(), whose answer may have changed since
        // attachTo() picked one.
        auto drop = [&r](std::vector<ColliderRec*>& v) { v.erase(std::remove(v.begin(), v.end(), &r), v.end()); };
        drop(b->solids);
        drop(b->triggers);
        r.child = -1;
        // A caller that passes false must see to it that the body is rebuilt, as its compound
        // still contains this collider's shape.
        if (rebuild) rebuildBody(*b);
    }
}

void BulletWorld::Impl::forgetPairs(uint64_t serial) {
    // A collider keeps its serial when it leaves. If its pairs stayed listed, it could come back
    // touching the same thing and no enter event would be sent. Removing entries this way keeps
    // the lists sorted, which the binary searches on them need.
    auto involves = [serial](const PairKey& k) { return k.lo == serial || k.hi == serial; };
    triggerPairs.erase(std::remove_if(triggerPairs.begin(), triggerPairs.end(), involves), triggerPairs.end());
    touchPairs.erase(std::remove_if(touchPairs.begin(), touchPairs.end(), involves), touchPairs.end());
}

void BulletWorld::joinNow(Collider& c) {
    Impl& w = *impl_;
    if (w.colliderOf(c)) return;
    // The serial is given once and survives leaving and joining again, while `order` is new at
    // each join.
    if (c.serial() == 0) setSerial(c, w.nextSerial++);
    auto rec = std::make_unique<ColliderRec>();
    ColliderRec& r = *rec;
    r.collider = &c;
    r.order = w.nextOrder++;
    r.slot = w.colliders.size();
    w.colliders.push_back(std::move(rec));
    link(c, this, &r);
    w.buildShape(r);
    w.place(r);
}

void BulletWorld::leave(Collider& c) {
    settled();
    Impl& w = *impl_;
    ColliderRec* r = w.colliderOf(c);
    if (!r) return;
    w.unplace(*r);
    w.forgetPairs(c.serial());
    link(c, nullptr, nullptr);
    w.dropCollider(*r);
}

void BulletWorld::Impl::dropCollider(ColliderRec& r) {
    colliders[r.slot].reset();
    // Slots are compacted once half of them are empty: of ten, the first four departures leave
    // gaps and the fifth closes them. This keeps a mass departure from shifting the list every
    // time. The remaining records keep their order but get new slot numbers.
    if (2 * ++emptyColliderSlots < colliders.size()) return;
    colliders.erase(std::remove(colliders.begin(), colliders.end(), nullptr), colliders.end());
    for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->slot = i;
    emptyColliderSlots = 0;
}

void BulletWorld::changed(Collider& c) {
    settled();
    Impl& w = *impl_;
    ColliderRec* r = w.colliderOf(c);
    if (!r) return;
    BodyRec* before = r->body;
    // Skips the rebuild here, since place() rebuilds the body the collider lands on; the last line
    // covers the case where it has left its former body. Contact pairs are kept, so a change does
    // not make a lasting touch count as new.
    w.unplace(*r, false);
    w.buildShape(*r);
    w.place(*r);
    if (before && r->body != before) w.rebuildBody(*before);
}

// ---------------------------------------------------------------- transforms

// Game code moves objects by setting their transforms: a body whose object is no longer
// where we left it is put there (velocity kept). Pending movePosition/moveRotation calls
// win over such moves.
void BulletWorld::Impl::syncBodies(bool applyMoves) {
    // The queries of a physics tick (ground probes, near misses) come one after another
    // with nothing moved in between: no object written to since the last look, nothing to
    // read back. Moves asked of the bodies are only applied at a step.
    const uint64_t newest = Object::newestTransformStamp();
    if (!applyMoves && bodiesSyncedAt != 0 && bodiesSyncedAt == newest) return;
    for (auto& p : bodies) {
        BodyRec& b = *p;
        const Object& o = b.rb->object();
        bool pending = applyMoves && (b.movePos || b.moveRot);
        // Nobody wrote to the object since we last looked: nothing to read back from it.
        uint64_t stamp = o.transformStamp();
        if (!pending && stamp == b.objStamp) continue;
        b.objStamp = stamp;
        Vec3 pos = o.position();
        Quat rot = o.rotation();
        bool moved = !(pos == b.objPos) || !(rot == b.objRot);
        if (!moved && !pending) continue;
        // A part that was not asked for comes from the object: with only a position pending, the
        // body keeps the object's rotation.
        Vec3 toPos = pending && b.movePos ? *b.movePos : pos;
        Quat toRot = pending && b.moveRot ? *b.moveRot : rot;
        btTransform t = bodyFrame(b, toPos, toRot);
        btRigidBody& body = *b.body;
        bool sweep = false;
        if (b.kinematic) {
            if (pending) {
                // A requested move sweeps at whatever distance; the teleport limits below apply
                // only to transforms the game wrote itself.
                sweep = true;
            } else {
                Vec3 from = fromBt(body.getWorldTransform().getOrigin());
                Quat fromRot = fromBt(body.getWorldTransform().getRotation());
                sweep = distance(from, fromBt(t.getOrigin())) < kKinematicTeleportDistance &&
                        angleBetween(fromRot, toRot) < kKinematicTeleportDegrees;
            }
        }
        body.setWorldTransform(t);
        // Left at the old pose, this transform makes Bullet see the kinematic body as moving and
        // push what it meets: 0.5 in a step of 0.02 seconds is a speed of 25. A teleport sets both
        // and so has no speed.
        if (!sweep) body.setInterpolationWorldTransform(t);
        body.activate(true);
        if (moved) {
            b.objPos = pos;
            b.objRot = rot;
        }
        if (pending) {
            b.movePos.reset();
            b.moveRot.reset();
            // Tells writeBack() to carry the new pose to the object, which for kinematic bodies
            // happens only after such a request.
            b.writeKinematic = b.kinematic;
            if (!b.kinematic) {
                // The object catches up after the step; until then it reads its old pose.
                b.objPos = pos;
                b.objRot = rot;
            }
        }
        if (b.car && b.car->vehicle && !sweep) b.car->vehicle->resetSuspension();
        world.updateSingleAabb(&body);
        placeFollowers(b);
    }
    // If a transform was written while the loop ran, the bodies may be out of date already; zero
    // makes the next call look again.
    bodiesSyncedAt = Object::newestTransformStamp() == newest ? newest : 0;
}

// Only geometry whose object or an ancestor was written to is looked at, in join order.
void BulletWorld::Impl::syncStatics() {
    if (staticsToSync.empty()) return;
    std::vector<ColliderRec*> due;
    due.swap(staticsToSync);
    // Marks arrive in the order the game moved things; sorting makes the order of the broadphase
    // updates depend on the joins alone.
    std::sort(due.begin(), due.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->order < b->order; });
    for (ColliderRec* p : due) {
        ColliderRec& r = *p;
        r.dirty = false;
        if (r.body || !r.standalone || !r.placed) continue;
        const Object& o = r.collider->object();
        // Track pieces never move: skip the transform maths unless something wrote to them.
        uint64_t stamp = o.transformStamp();
        if (stamp == r.lastStamp) continue;
        r.lastStamp = stamp;
        Vec3 pos = o.position();
        Quat rot = o.rotation();
        if (pos == r.lastPos && rot == r.lastRot) continue;
        r.lastPos = pos;
        r.lastRot = rot;
        r.standalone->setWorldTransform(colliderWorld(*r.collider, pos, rot));
        world.updateSingleAabb(r.standalone.get());
    }
}

void BulletWorld::Impl::writeBack() {
    for (auto& p : bodies) {
        BodyRec& b = *p;
        btRigidBody& body = *b.body;
        // A sleeping body has not moved and a kinematic one is led by its object, so writing
        // either back would only touch transforms for nothing.
        bool write = b.kinematic ? b.writeKinematic : body.isActive();
        b.writeKinematic = false;
        if (write) {
            const btTransform& t = body.getWorldTransform();
            Quat rot = fromBt(t.getRotation());
            // The reverse of bodyFrame(): a body at height 1.6 whose centre of mass is at y -0.4
            // puts its unrotated object at 2.
            Vec3 pos = fromBt(t.getOrigin()) - rot * b.com;
            Object& o = b.rb->object();
            o.setPosition(pos);
            o.setRotation(rot);
            // Reads the pose back instead of keeping `pos` and `rot`, because going through a
            // parent's transform can round it. Otherwise syncBodies() might take the difference
            // for a move by the game.
            b.objPos = o.position();
            b.objRot = o.rotation();
            b.objStamp = o.transformStamp();
        }
        if (!b.triggers.empty()) placeFollowers(b);
    }
}

// ---------------------------------------------------------------- step

uint64_t BulletWorld::Impl::foldBodies(uint64_t h) const {
    auto mix = [&h](const void* data, size_t size) { h = fnv1a(data, size, h); };
    auto mixVector = [&mix](const btVector3& v) {
        // Copies the three components, because Bullet's vector has a fourth that must not enter
        // the hash. The raw bits are hashed, so even 0 and -0 differ.
        const float f[3] = {v.x(), v.y(), v.z()};
        mix(f, sizeof f);
    };
    const uint64_t count = bodies.size();
    mix(&count, sizeof count);
    for (const auto& p : bodies) {
        const btRigidBody& body = *p->body;
        const btTransform& t = body.getWorldTransform();
        mixVector(t.getOrigin());
        const btQuaternion q = t.getRotation();
        const float r[4] = {q.x(), q.y(), q.z(), q.w()};
        mix(r, sizeof r);
        mixVector(body.getLinearVelocity());
        mixVector(body.getAngularVelocity());
    }
    return h;
}

// Each step is folded into the hash of the steps before it, so two runs that differed once keep
// different hashes even if their bodies meet again.
void BulletWorld::Impl::hashBodies() { hash = foldBodies(hash); }

void BulletWorld::step(float seconds) {
    settled();
    Impl& w = *impl_;
    // Zero, negative and NaN durations do nothing and are not counted as a step.
    if (!(seconds > 0)) return;
    w.syncBodies(true);
    w.syncStatics();
    w.driveCars(seconds);
    for (auto& b : w.bodies) {
        // Taken after the cars are driven and before the solver runs. A car that hits a wall at 20
        // may be almost at rest after the step, but its collision event should report the 20.
        b->linearBefore = b->body->getLinearVelocity();
        b->angularBefore = b->body->getAngularVelocity();
    }
    // With the fixed step equal to the duration and at most one substep, Bullet simulates exactly
    // one step of this length and carries no remainder over.
    w.world.stepSimulation(seconds, 1, seconds);
    ++w.steps;
    if (w.hashing) w.hashBodies();
    w.writeBack();
    // Broadphase boxes of moved bodies are from before the step; the contact queries
    // below and the game's queries until the next step need them where the bodies are.
    // Bullet's list holds the moving objects only (scenery stays out of it), and of those
    // only the awake ones are re-boxed.
    w.world.updateAabbs();
    w.afterCars();
    // Comes last because it calls game code, which should find objects at their new poses and may
    // change the world.
    w.gatherAndDispatch();
}

// ---------------------------------------------------------------- queries

namespace {

struct SphereQuery : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    LayerMask layers = 0;
    const BulletWorld::Impl* world = nullptr;
    std::vector<Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o && o != probe && o->getUserIndex() != kOwnerNone;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() >= 0) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
        ColliderRec* r = world->recOf(other->getCollisionObject(), other->m_index);
        // The layer is checked again for the collider that was hit: a body passes the earlier
        // filter when one of its solids is on a wanted layer, and the others may not be.
        if (r && (layers & layerBit(r->collider->object().layer()))) found.push_back(r->collider);
        return 0;
    }
};

}  // namespace

std::vector<Collider*> BulletWorld::overlapSphere(Vec3 center, float radius, LayerMask layers,
                                                  const RigidBody* ignore) {
    return overlapSpheres({center}, radius, layers, ignore);
}

std::vector<Collider*> BulletWorld::overlapSpheres(const std::vector<Vec3>& centers, float radius, LayerMask layers,
                                                   const RigidBody* ignore) {
    settled();
    Impl& w = *impl_;
    if (!(radius > 0) || layers == 0 || centers.empty()) return {};
    // Objects the game moved since the last step are where it put them.
    w.syncBodies(false);
    w.syncStatics();
    // The ground probe runs every frame from inside the car's own chassis: everything the
    // answer would leave out (another layer, the asking body) is dropped on the broadphase's
    // word, before any narrow-phase test. Boxes (most of a track) then get an exact
    // sphere-box test; everything else goes through Bullet's pair test. Several spheres
    // share one broadphase query over the box around them all; each sphere then looks at
    // the candidates whose broadphase boxes meet its own box, as a query of its own would.
    struct Candidates : btBroadphaseAabbCallback {
        std::vector<btBroadphaseProxy*>* proxies = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            proxies->push_back(const_cast<btBroadphaseProxy*>(proxy));
            return true;
        }
    } candidates;
    // Both work lists belong to the world and keep their storage, which spares frequent queries an
    // allocation.
    w.queryCandidates.clear();
    candidates.proxies = &w.queryCandidates;
    const btVector3 extent(radius, radius, radius);
    btVector3 lo = toBt(centers[0]), hi = lo;
    for (Vec3 c : centers) {
        lo.setMin(toBt(c));
        hi.setMax(toBt(c));
    }
    // For centres at x 0 and 4 with radius 0.5 the box reaches from -0.5 to 4.5, so it may also
    // return things that lie between the spheres.
    w.world.getBroadphase()->aabbTest(lo - extent, hi + extent, candidates);
    auto onLayers = [layers](const ColliderRec& r) { return (layers & layerBit(r.collider->object().layer())) != 0; };
    // What the layer and body filters leave, asked of each sphere.
    auto& kept = w.queryKept;
    kept.clear();
    for (btBroadphaseProxy* proxy : w.queryCandidates) {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!o || o->getUserIndex() == kOwnerNone) continue;
        if (o->getUserIndex() == kOwnerBody) {
            auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            if (b->rb == ignore) continue;
            // One solid on a wanted layer is enough to keep the whole body.
            if (std::none_of(b->solids.begin(), b->solids.end(), [&](const ColliderRec* r) { return onLayers(*r); }))
                continue;
        } else {
            auto* r = static_cast<ColliderRec*>(o->getUserPointer());
            if (!onLayers(*r) || (ignore && r->body && r->body->rb == ignore)) continue;
        }
        kept.push_back(proxy);
    }
    std::vector<Collider*> all;
    if (kept.empty()) return all;
    SphereQuery q;
    std::optional<btSphereShape> sphere;
    std::optional<btCollisionObject> probe;
    for (Vec3 center : centers) {
        const btVector3 at = toBt(center);
        const btDbvtVolume box = btDbvtVolume::FromMM(at - extent, at + extent);
        q.found.clear();
        for (btBroadphaseProxy* proxy : kept) {
            // With a single sphere the shared box is the sphere's own, so the broadphase has
            // already made this test.
            if (centers.size() > 1 && !Intersect(static_cast<btDbvtProxy*>(proxy)->leaf->volume, box)) continue;
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() != kOwnerBody) {
                const btCollisionShape* shape = o->getCollisionShape();
                if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                    auto* r = static_cast<ColliderRec*>(o->getUserPointer());
                    btVector3 local = o->getWorldTransform().invXform(at);
                    btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
                    // Clamping the centre, in the box's own frame, gives the nearest point of the
                    // box. With half extents of 1 and a centre at x 1.3, that is x 1; the squared
                    // distance 0.09 is below 0.25 for a radius of 0.5, so it overlaps. A centre
                    // inside has distance 0, and mere touching does not count, as in the contact
                    // test.
                    btVector3 nearest(std::clamp(local.x(), -half.x(), half.x()),
                                      std::clamp(local.y(), -half.y(), half.y()),
                                      std::clamp(local.z(), -half.z(), half.z()));
                    if ((local - nearest).length2() < btScalar(radius) * btScalar(radius))
                        q.found.push_back(r->collider);
                    continue;
                }
            }
            // The probe is built for the first candidate that needs Bullet's test and then reused,
            // so a query that meets only boxes goes without it.
            if (!probe) {
                sphere.emplace(radius);
                probe.emplace();
                probe->setCollisionShape(&*sphere);
                q.probe = &*probe;
                q.layers = layers;
                q.world = &w;
            }
            probe->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
            w.world.contactPairTest(&*probe, o, q);
        }
        // A pair can report several points for one collider. Sorting by serial brings these
        // together for unique() and makes the result independent of the broadphase's order.
        std::sort(q.found.begin(), q.found.end(), [](Collider* a, Collider* b) { return a->serial() < b->serial(); });
        q.found.erase(std::unique(q.found.begin(), q.found.end()), q.found.end());
        if (all.empty()) {
            all.swap(q.found);
            continue;
        }
        // Later spheres add only what is new, at the end: serials 2 and 5 from the first and 1 and
        // 5 from the second give 2, 5, 1. The whole list is therefore not sorted.
        for (Collider* c : q.found)
            if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
    }
    return all;
}

}  // namespace sc::bullet
