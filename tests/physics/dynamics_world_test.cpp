// The dynamics world that keeps scenery out of Bullet's per-step walks, on the broadphase
// that looks scenery up in a grid, must simulate exactly what Bullet's own world simulates,
// bit for bit and pair for pair, through objects coming and going.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "backends/bullet/dynamics_world.hpp"
#include "backends/bullet/indexed_broadphase.hpp"

namespace {

using sc::bullet::DynamicsWorld;
using sc::bullet::IndexedBroadphase;

template <class World, class Broadphase = btDbvtBroadphase>
struct Scene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape slab{btVector3(20, 0.5f, 20)};
    btSphereShape ball{0.4f};
    btBoxShape plank{btVector3(2, 0.2f, 2)};
    std::vector<std::unique_ptr<btCollisionObject>> scenery;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    Scene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
    ~Scene() {
        for (auto& b : bodies)
            if (b) world.removeRigidBody(b.get());
        for (auto& s : scenery)
            if (s) world.removeCollisionObject(s.get());
    }

    // Static geometry as our physics layer makes it: a collision object, asleep.
    void addScenery(btCollisionShape& shape, btVector3 at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(o.get(), 2, 1);
        o->setActivationState(ISLAND_SLEEPING);
        scenery.push_back(std::move(o));
    }
    void addBody(btCollisionShape& shape, btVector3 at, btScalar mass) {
        btVector3 inertia;
        shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion(btVector3(0, 1, 0), 0.1f * bodies.size()), at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get(), 1, 1 | 2);
    }
    void removeScenery(size_t i) {
        world.removeCollisionObject(scenery[i].get());
        scenery[i].reset();
    }
    void removeBody(size_t i) {
        world.removeRigidBody(bodies[i].get());
        bodies[i].reset();
    }
    void build() {
        addScenery(slab, {0, -0.5f, 0});
        // A tower of boxes and a row of balls falling onto scenery boxes, all in contact
        // with each other, so the solver's order of work shows in the results.
        for (int i = 0; i < 6; ++i) addBody(box, {0.05f * i, 0.5f + 1.02f * i, 0}, 1 + i);
        for (int i = 0; i < 8; ++i) addScenery(box, {3.0f + i, 0.5f, 0.2f * i});
        for (int i = 0; i < 8; ++i) addBody(ball, {3.1f + i, 3.0f + 0.3f * i, 0.2f * i}, 0.5f);
        addScenery(box, {-3, 0.5f, 0});
        // A plank falling onto sixteen posts: its box meets them all in one step.
        for (int i = 0; i < 16; ++i) addScenery(ball, {-10.0f + 0.9f * (i % 4), 0.4f, -10.0f + 0.9f * (i / 4)});
        addBody(plank, {-8.65f, 6, -8.65f}, 20);
    }
    // The broadphase's pairs, in its order, by which objects they join.
    std::vector<std::pair<int, int>> pairs() {
        std::vector<std::pair<int, int>> out;
        auto& array = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < array.size(); ++i)
            out.emplace_back(nameOf(array[i].m_pProxy0->m_clientObject), nameOf(array[i].m_pProxy1->m_clientObject));
        return out;
    }
    // Which object it is: its index among the scenery, 1000 + its index among the bodies,
    // -1 for none.
    int nameOf(const void* o) const {
        if (!o) return -1;
        for (size_t k = 0; k < scenery.size(); ++k)
            if (scenery[k].get() == o) return static_cast<int>(k);
        for (size_t k = 0; k < bodies.size(); ++k)
            if (bodies[k].get() == o) return 1000 + static_cast<int>(k);
        return -1;
    }
};

// Floats in [lo, hi) from a seeded generator, the same on every machine.
struct Lcg {
    uint32_t seed;
    float operator()(float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
};

bool sameState(const btRigidBody& a, const btRigidBody& b) {
    auto bits = [](const btRigidBody& r, float (&out)[22]) {
        const btTransform& t = r.getWorldTransform();
        int k = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) out[k++] = t.getBasis()[i][j];
        for (int i = 0; i < 3; ++i) out[k++] = t.getOrigin()[i];
        for (int i = 0; i < 3; ++i) out[k++] = r.getLinearVelocity()[i];
        for (int i = 0; i < 3; ++i) out[k++] = r.getAngularVelocity()[i];
        out[k++] = static_cast<float>(r.getActivationState());
        out[k++] = r.getDeactivationTime();
        out[k++] = static_cast<float>(r.getIslandTag());
        out[k++] = 0;
    };
    float x[22], y[22];
    bits(a, x);
    bits(b, y);
    return std::memcmp(x, y, sizeof x) == 0;
}

TEST(DynamicsWorld, SimulatesBitForBitWhatBulletsOwnWorldDoesWhileObjectsComeAndGo) {
    Scene<btDiscreteDynamicsWorld> plain;
    Scene<DynamicsWorld, IndexedBroadphase> ours;
    auto both = [&](auto&& f) {
        f(plain);
        f(ours);
    };
    both([](auto& s) { s.build(); });
    EXPECT_EQ(ours.world.allObjects(), plain.world.getNumCollisionObjects());
    EXPECT_EQ(ours.world.walkedObjects(), 15);  // the bodies only

    // Each removal moves Bullet's last object into the hole: scenery going and bodies going,
    // early and late in the list, and new objects after them.
    const std::vector<std::function<void()>> events = {
        [&] { both([](auto& s) { s.removeScenery(0); }); },
        [&] { both([](auto& s) { s.removeBody(2); }); },
        [&] { both([](auto& s) { s.addScenery(s.box, {6, 1.6f, 0.6f}); }); },
        [&] { both([](auto& s) { s.removeScenery(3); }); },
        [&] { both([](auto& s) { s.addBody(s.ball, {-3, 4, 0}, 2); }); },
        [&] { both([](auto& s) { s.removeScenery(9); }); },
        [&] { both([](auto& s) { s.removeBody(0); }); },
    };
    for (int step = 0; step < 400; ++step) {
        if (step % 50 == 25 && static_cast<size_t>(step / 50) < events.size()) events[step / 50]();
        both([](auto& s) { s.world.stepSimulation(1.0f / 60, 1, 1.0f / 60); });
        ASSERT_EQ(ours.bodies.size(), plain.bodies.size());
        ASSERT_EQ(ours.pairs(), plain.pairs()) << "after step " << step + 1;
        for (size_t i = 0; i < plain.bodies.size(); ++i) {
            if (!plain.bodies[i]) continue;
            ASSERT_TRUE(sameState(*plain.bodies[i], *ours.bodies[i])) << "body " << i << " after step " << step + 1;
        }
    }
    // Bullet's list without the scenery, in Bullet's order.
    std::vector<const btCollisionObject*> expected, walked;
    for (int i = 0; i < plain.world.getNumCollisionObjects(); ++i) {
        const btCollisionObject* o = plain.world.getCollisionObjectArray()[i];
        if (!o->isStaticObject()) expected.push_back(o);
    }
    for (int i = 0; i < ours.world.getNumCollisionObjects(); ++i) {
        const btCollisionObject* o = ours.world.getCollisionObjectArray()[i];
        EXPECT_EQ(o->getWorldArrayIndex(), i);
        walked.push_back(o);
    }
    ASSERT_EQ(walked.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Same position in the list, by which body it is.
        auto indexIn = [](const auto& s, const btCollisionObject* o) {
            for (size_t k = 0; k < s.bodies.size(); ++k)
                if (s.bodies[k].get() == o) return static_cast<int>(k);
            return -1;
        };
        EXPECT_EQ(indexIn(ours, walked[i]), indexIn(plain, expected[i])) << "at " << i;
    }
}

// Scenery still meets everything else: rays, contact queries and the bodies landing on it.
TEST(DynamicsWorld, SceneryStaysInTheQueriesAndHoldsBodies) {
    Scene<DynamicsWorld, IndexedBroadphase> s;
    s.addScenery(s.slab, {0, -0.5f, 0});
    s.addBody(s.ball, {0, 2, 0}, 1);
    EXPECT_EQ(s.world.walkedObjects(), 1);
    btCollisionWorld::ClosestRayResultCallback ray(btVector3(5, 5, 5), btVector3(5, -5, 5));
    s.world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    ASSERT_TRUE(ray.hasHit());
    EXPECT_EQ(ray.m_collisionObject, s.scenery[0].get());
    for (int i = 0; i < 120; ++i) s.world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
    EXPECT_NEAR(s.bodies[0]->getWorldTransform().getOrigin().y(), 0.4f, 0.02f);
    s.removeScenery(0);
    EXPECT_EQ(s.world.allObjects(), 1);
    s.bodies[0]->activate(true);
    for (int i = 0; i < 60; ++i) s.world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
    EXPECT_LT(s.bodies[0]->getWorldTransform().getOrigin().y(), -1.0f);
}

// Queries of scenery answered from the grid meet the same objects in the same order as
// Bullet's walk of its tree: with coplanar, overlapping track pieces a ray meets several at
// exactly the same distance, and which one the closest hit names depends on that order.
TEST(IndexedBroadphase, RaysAndBoxQueriesMeetWhatBulletsTreeMeetsInItsOrder) {
    Scene<btDiscreteDynamicsWorld> plain;
    Scene<DynamicsWorld, IndexedBroadphase> ours;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    Lcg random{12345};
    for (int i = 0; i < 400; ++i) {
        // Road pieces, all with their tops at y = 1, overlapping along two lines; and a
        // wide ground plane under them all.
        float length = random(4, 30);
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(random(2, 6), 0.5f, length)));
        btVector3 at(i % 2 ? random(-8, 8) : random(40, 60), 0.5f, random(-200, 400));
        plain.addScenery(*shapes.back(), at);
        ours.addScenery(*shapes.back(), at);
    }
    btBoxShape ground(btVector3(2000, 0.5f, 2000));
    plain.addScenery(ground, {0, -0.5f, 0});
    ours.addScenery(ground, {0, -0.5f, 0});
    for (int i = 0; i < 5; ++i) {
        plain.addBody(plain.ball, {random(-5, 5), 3, random(0, 50)}, 1);
        ours.addBody(ours.ball, {plain.bodies.back()->getWorldTransform().getOrigin()}, 1);
    }
    // A few steps: the scenery moves over to Bullet's tree of objects at rest, which then
    // keeps reshaping itself.
    for (int step = 0; step < 40; ++step) {
        plain.world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
        ours.world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
    }
    int ties = 0;
    for (int i = 0; i < 3000; ++i) {
        btVector3 from(i % 2 ? random(-8, 8) : random(40, 60), random(1.2f, 3), random(-200, 400));
        btVector3 to = from + btVector3(random(-1, 1), -random(1, 4), random(-1, 1)) * (i % 50 == 0 ? 300.0f : i % 10 == 0 ? 30.0f : 1.0f);
        btCollisionWorld::ClosestRayResultCallback a(from, to), b(from, to);
        plain.world.rayTest(from, to, a);
        ours.world.rayTest(from, to, b);
        ASSERT_EQ(a.hasHit(), b.hasHit()) << "ray " << i;
        ASSERT_EQ(plain.nameOf(a.m_collisionObject), ours.nameOf(b.m_collisionObject)) << "ray " << i;
        EXPECT_EQ(a.m_closestHitFraction, b.m_closestHitFraction) << "ray " << i;
        btCollisionWorld::AllHitsRayResultCallback all(from, to), allOurs(from, to);
        plain.world.rayTest(from, to, all);
        ours.world.rayTest(from, to, allOurs);
        ASSERT_EQ(all.m_collisionObjects.size(), allOurs.m_collisionObjects.size()) << "ray " << i;
        for (int k = 0; k < all.m_collisionObjects.size(); ++k) {
            ASSERT_EQ(plain.nameOf(all.m_collisionObjects[k]), ours.nameOf(allOurs.m_collisionObjects[k])) << "ray " << i;
            if (k > 0 && all.m_hitFractions[k] == all.m_hitFractions[0]) ++ties;
        }
    }
    EXPECT_GT(ties, 0) << "the scene is meant to have rays meeting two faces at the same distance";
    struct Collect : btBroadphaseAabbCallback {
        std::vector<const btBroadphaseProxy*> met;
        bool process(const btBroadphaseProxy* p) override {
            met.push_back(p);
            return true;
        }
    };
    for (int i = 0; i < 500; ++i) {
        btVector3 lo(random(-60, 60), random(-1, 2), random(-200, 400));
        btVector3 hi = lo + btVector3(random(0, 20), random(0, 2), random(0, 20));
        Collect a, b;
        plain.broadphase.aabbTest(lo, hi, a);
        ours.broadphase.aabbTest(lo, hi, b);
        ASSERT_EQ(a.met.size(), b.met.size()) << "box " << i;
        for (size_t k = 0; k < a.met.size(); ++k)
            ASSERT_EQ(plain.nameOf(a.met[k]->m_clientObject), ours.nameOf(b.met[k]->m_clientObject))
                << "box " << i;
    }
    EXPECT_GT(ours.broadphase.gridQueries(), 3000u);
    EXPECT_GT(ours.broadphase.treeQueries(), 0u) << "the long rays walk the tree";
}

// A level's scenery goes and the next level's comes on the same ground, as a scene load
// does (the grid keeps the cells the first one emptied): the world then answers rays and
// box queries and simulates exactly as Bullet's own does.
TEST(IndexedBroadphase, ANewLevelOnTheGroundOfAGoneOneMeetsWhatBulletsTreeMeets) {
    Scene<btDiscreteDynamicsWorld> plain;
    Scene<DynamicsWorld, IndexedBroadphase> ours;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    Lcg random{777};
    auto lay = [&](int count) {
        for (int i = 0; i < count; ++i) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(random(2, 6), 0.5f, random(4, 20))));
            btVector3 at(random(-30, 30), 0.5f, random(-100, 200));
            plain.addScenery(*shapes.back(), at);
            ours.addScenery(*shapes.back(), at);
        }
    };
    auto step = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            plain.world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
            ours.world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
        }
    };
    lay(150);
    plain.addBody(plain.ball, {0, 3, 0}, 1);
    ours.addBody(ours.ball, {0, 3, 0}, 1);
    step(30);
    // The first level goes, body and all; the next one comes on the same ground.
    plain.removeBody(0);
    ours.removeBody(0);
    for (size_t i = 0; i < plain.scenery.size(); ++i) {
        plain.removeScenery(i);
        ours.removeScenery(i);
    }
    lay(150);
    for (int i = 0; i < 4; ++i) {
        plain.addBody(plain.box, {random(-20, 20), 2, random(-50, 150)}, 1);
        ours.addBody(ours.box, plain.bodies.back()->getWorldTransform().getOrigin(), 1);
    }
    step(60);
    for (size_t k = 0; k < plain.bodies.size(); ++k) {
        if (plain.bodies[k]) {
            EXPECT_TRUE(sameState(*plain.bodies[k], *ours.bodies[k])) << "body " << k;
        }
    }
    EXPECT_EQ(plain.pairs(), ours.pairs());
    for (int i = 0; i < 1000; ++i) {
        btVector3 from(random(-30, 30), random(1.2f, 3), random(-100, 200));
        btVector3 to = from + btVector3(random(-1, 1), -random(1, 4), random(-1, 1));
        btCollisionWorld::AllHitsRayResultCallback a(from, to), b(from, to);
        plain.world.rayTest(from, to, a);
        ours.world.rayTest(from, to, b);
        ASSERT_EQ(a.m_collisionObjects.size(), b.m_collisionObjects.size()) << "ray " << i;
        for (int k = 0; k < a.m_collisionObjects.size(); ++k)
            ASSERT_EQ(plain.nameOf(a.m_collisionObjects[k]), ours.nameOf(b.m_collisionObjects[k])) << "ray " << i;
    }
    EXPECT_GT(ours.broadphase.gridQueries(), 1000u);
}

// New objects come while others move and rest: a new body lands on several pieces of
// scenery at once, new scenery appears under moving bodies. Each new object's pairs, their
// order and Bullet's count of new pairs (which decides how many pairs its next clean-up
// looks at) are Bullet's own, whether the pieces it meets are still in the tree of moving
// objects (just added) or have moved over to the resting one.
TEST(IndexedBroadphase, NewObjectsMeetWhatBulletsWalksMeetInTheirOrder) {
    Scene<btDiscreteDynamicsWorld> plain;
    Scene<DynamicsWorld, IndexedBroadphase> ours;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    Lcg random{4242};
    auto same = [&](const char* what, int round) {
        ASSERT_EQ(plain.pairs(), ours.pairs()) << what << " in round " << round;
        ASSERT_EQ(plain.broadphase.m_newpairs, ours.broadphase.m_newpairs) << what << " in round " << round;
    };
    for (int round = 0; round < 60; ++round) {
        // A piece of road in a strip where the others lie, overlapping some of them.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(random(1, 4), 0.5f, random(2, 8))));
        btVector3 at(random(-6, 6), 0.5f, random(0, 60));
        plain.addScenery(*shapes.back(), at);
        ours.addScenery(*shapes.back(), at);
        same("a new piece", round);
        if (round % 3 == 0) {
            // A body on the road, its box meeting several pieces at once.
            btVector3 drop(random(-6, 6), random(1.1f, 2.5f), random(0, 60));
            plain.addBody(plain.plank, drop, 5);
            ours.addBody(ours.plank, drop, 5);
            same("a new body", round);
        }
        for (int step = 0; step < 3; ++step) {
            plain.world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
            ours.world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
            same("a step", round);
        }
    }
    for (size_t i = 0; i < plain.bodies.size(); ++i)
        EXPECT_TRUE(sameState(*plain.bodies[i], *ours.bodies[i])) << "body " << i;
}

}  // namespace
