// Contact gathering and delivery. Runs after the Bullet step: every pair is found once,
// compared with the pairs of the previous step, and each new one is delivered in serial
// order to the behaviours of both sides.
#include <algorithm>

#include "backends/bullet/world_impl.hpp"
#include "platform/behaviour.hpp"

namespace sc::bullet {

namespace {

// A solid contact counts as new once the shapes actually touch; Bullet also keeps points
// up to a couple of centimetres apart, which must not count.
constexpr float kEnterDistance = 0.0f;

bool objectGone(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (p->destroyed()) return true;
    return false;
}

bool reportable(const Ref<Collider>& c) { return c && c->isActiveAndEnabled() && !objectGone(c->object()); }

// Trigger overlaps of one query object (a body's compound, or a trigger that follows a
// body) in the narrow phase: only penetrating points count, so a trigger the car merely
// passes over (bounding boxes overlapping) reports nothing.
struct TriggerQuery : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    const BodyRec* selfBody = nullptr;
    ColliderRec* selfTrigger = nullptr;  // when the query object is a trigger
    const BulletWorld::Impl* world = nullptr;
    std::vector<Contact>* out = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o || o == self) return false;
        if (o->getUserIndex() == kOwnerBody) return selfTrigger && static_cast<const BodyRec*>(o->getUserPointer()) != selfBody;
        if (o->getUserIndex() != kOwnerCollider) return false;
        auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
        if (r->body == selfBody) return false;
        return selfTrigger ? !r->trigger() : r->trigger();
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() >= 0) return 0;
        bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* mine = selfFirst ? w0 : w1;
        const btCollisionObjectWrapper* other = selfFirst ? w1 : w0;
        ColliderRec* a = selfTrigger ? selfTrigger : world->recOf(self, mine->m_index);
        ColliderRec* b = world->recOf(other->getCollisionObject(), other->m_index);
        if (!a || !b || a == b || a->trigger() == b->trigger()) return 0;
        Contact c;
        c.trigger = true;
        if (a->serial() > b->serial()) std::swap(a, b);
        c.key = {a->serial(), b->serial()};
        c.a = a;
        c.b = b;
        out->push_back(c);
        return 0;
    }
};

// Velocity of the collider's body at a point as it went into the step: the solver has
// already taken the impact out of the current one.
btVector3 velocityAt(const ColliderRec* r, const btVector3& point) {
    if (!r->body) return btVector3(0, 0, 0);
    const BodyRec& b = *r->body;
    return b.linearBefore + b.angularBefore.cross(point - b.body->getCenterOfMassPosition());
}

struct Event {
    PairKey key;
    bool trigger = false;
    Ref<Collider> a, b;
    Vec3 point, normal;  // normal points from b towards a
    Vec3 relativeVelocity;  // a minus b
};

// Hands `call` to every live behaviour on the object, and on the object of its rigid body
// when the collider sits on a child; stops as soon as either side may no longer report.
template <class F>
void deliverToSide(const Ref<Collider>& self, const Ref<Collider>& other, F call) {
    std::vector<Object*> targets{&self->object()};
    if (RigidBody* rb = self->attachedRigidBody(); rb && &rb->object() != &self->object())
        targets.push_back(&rb->object());
    for (Object* target : targets) {
        if (!reportable(self) || !reportable(other)) return;
        std::vector<Ref<Behaviour>> receivers;
        for (auto& c : target->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
        for (auto& r : receivers) {
            if (!reportable(self) || !reportable(other)) return;
            if (r && r->isActiveAndEnabled()) call(*r);
        }
    }
}

// Triggers: every body against the trigger volumes, and every trigger riding on a body
// against solid geometry. At least one side of a reported pair is on a body.
void gatherTriggers(BulletWorld::Impl& w, std::vector<Contact>& triggers) {
    for (auto& p : w.bodies) {
        BodyRec& b = *p;
        if (!b.added) continue;
        if (!b.solids.empty()) {
            TriggerQuery q;
            q.self = b.body.get();
            q.selfBody = &b;
            q.world = &w;
            q.out = &triggers;
            w.world.contactTest(b.body.get(), q);
        }
        for (ColliderRec* t : b.triggers) {
            TriggerQuery q;
            q.self = t->standalone.get();
            q.selfBody = &b;
            q.selfTrigger = t;
            q.world = &w;
            q.out = &triggers;
            w.world.contactTest(t->standalone.get(), q);
        }
    }
}

// Solid contacts from this step's contact manifolds.
void gatherManifoldContacts(BulletWorld::Impl& w, std::vector<Contact>& solids) {
    for (int i = 0, n = w.dispatcher.getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0, k = m->getNumContacts(); j < k; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRec* r0 = w.recOf(o0, pt.m_index0);
            ColliderRec* r1 = w.recOf(o1, pt.m_index1);
            if (!r0 || !r1 || r0 == r1 || r0->trigger() || r1->trigger()) continue;
            Contact c;
            bool flip = r0->serial() > r1->serial();
            c.a = flip ? r1 : r0;
            c.b = flip ? r0 : r1;
            c.key = {c.a->serial(), c.b->serial()};
            // The manifold's normal points from body 1 towards body 0.
            c.normalOnB = flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            c.point = pt.getPositionWorldOnB();
            c.distance = pt.getDistance();
            c.enters = c.distance <= kEnterDistance;
            solids.push_back(c);
        }
    }
}

// Wheels on the ground count as the car's chassis touching what they stand on.
void gatherWheelContacts(BulletWorld::Impl& w, std::vector<Contact>& solids) {
    for (auto& p : w.cars) {
        CarRec& car = *p;
        if (!car.vehicle || !car.body || car.body->solids.empty()) continue;
        ColliderRec* chassis = car.body->solids.front();
        for (const WheelHit& h : car.raycaster->hits) {
            ColliderRec* ground = w.recOf(h.object, h.child);
            if (!ground || ground == chassis || ground->trigger()) continue;
            if (ground->body == car.body) continue;
            Contact c;
            bool flip = chassis->serial() > ground->serial();
            c.a = flip ? ground : chassis;
            c.b = flip ? chassis : ground;
            c.key = {c.a->serial(), c.b->serial()};
            c.normalOnB = flip ? -h.normal : h.normal;
            c.point = h.point;
            c.distance = -1;
            c.enters = true;
            solids.push_back(c);
        }
    }
}

// Each pair once, its deepest point first.
void sortByPair(std::vector<Contact>& contacts) {
    std::sort(contacts.begin(), contacts.end(), [](const Contact& x, const Contact& y) {
        if (!(x.key == y.key)) return x.key < y.key;
        return x.distance < y.distance;  // deepest first
    });
}

// A trigger event for each pair that overlaps now and did not after the last step;
// `overlapping` becomes this step's pairs (`scratch` is the list it is built in).
void newTriggerEvents(const std::vector<Contact>& triggers, std::vector<PairKey>& overlapping,
                      std::vector<PairKey>& scratch, std::vector<Event>& events) {
    scratch.clear();
    for (size_t i = 0; i < triggers.size(); ++i) {
        const Contact& c = triggers[i];
        if (i > 0 && triggers[i - 1].key == c.key) continue;
        scratch.push_back(c.key);
        if (std::binary_search(overlapping.begin(), overlapping.end(), c.key)) continue;
        Event e;
        e.key = c.key;
        e.trigger = true;
        e.a = c.a->collider;
        e.b = c.b->collider;
        events.push_back(std::move(e));
    }
    overlapping.swap(scratch);
}

// A collision event for each pair that touches now, closely enough to count, and did not
// after the last step; a pair already touching stays so while any contact remains.
void newTouchEvents(const std::vector<Contact>& solids, std::vector<PairKey>& touching,
                    std::vector<PairKey>& scratch, std::vector<Event>& events) {
    scratch.clear();
    for (size_t i = 0; i < solids.size();) {
        size_t j = i;
        bool enters = false;
        while (j < solids.size() && solids[j].key == solids[i].key) enters |= solids[j++].enters;
        const Contact& c = solids[i];  // the deepest point of the pair
        i = j;
        bool wasTouching = std::binary_search(touching.begin(), touching.end(), c.key);
        if (wasTouching) {
            scratch.push_back(c.key);
            continue;
        }
        if (!enters) continue;
        scratch.push_back(c.key);
        Event e;
        e.key = c.key;
        e.a = c.a->collider;
        e.b = c.b->collider;
        e.point = fromBt(c.point);
        e.normal = fromBt(c.normalOnB.normalized());
        e.relativeVelocity = fromBt(velocityAt(c.a, c.point) - velocityAt(c.b, c.point));
        events.push_back(std::move(e));
    }
    touching.swap(scratch);
}

// The events to both sides of each pair, in the order of the pairs, a pair's trigger
// event before its collision.
void dispatch(std::vector<Event>& events) {
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        if (!(x.key == y.key)) return x.key < y.key;
        return x.trigger && !y.trigger;
    });
    for (const Event& e : events) {
        if (!reportable(e.a) || !reportable(e.b)) continue;
        if (e.trigger) {
            deliverToSide(e.a, e.b, [&e](Behaviour& b) { b.onTriggerEnter(*e.b); });
            deliverToSide(e.b, e.a, [&e](Behaviour& b) { b.onTriggerEnter(*e.a); });
        } else {
            deliverToSide(e.a, e.b, [&e](Behaviour& b) {
                Collision c{&e.b->object(), e.b.get(), e.point, e.normal, e.relativeVelocity};
                b.onCollisionEnter(c);
            });
            deliverToSide(e.b, e.a, [&e](Behaviour& b) {
                Collision c{&e.a->object(), e.a.get(), e.point, -e.normal, -e.relativeVelocity};
                b.onCollisionEnter(c);
            });
        }
    }
}

}  // namespace

void BulletWorld::Impl::gatherAndDispatch() {
    // Scratch kept between steps: this runs every step and finds nothing new most of them.
    std::vector<Contact>& triggers = scratch.triggers;
    std::vector<Contact>& solids = scratch.solids;
    triggers.clear();
    solids.clear();
    gatherTriggers(*this, triggers);
    gatherManifoldContacts(*this, solids);
    gatherWheelContacts(*this, solids);
    sortByPair(triggers);
    sortByPair(solids);

    std::vector<Event> events;
    newTriggerEvents(triggers, triggerPairs, scratch.pairs, events);
    newTouchEvents(solids, touchPairs, scratch.pairs, events);
    if (!events.empty()) dispatch(events);
}

}  // namespace sc::bullet
