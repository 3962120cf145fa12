#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "physics/physics_fixture.hpp"

namespace {

using sc::BoxCollider;
using sc::Collider;
using sc::ForceMode;
using sc::Object;
using sc::Quat;
using sc::RigidBody;
using sc::SphereCollider;
using sc::Vec3;
using sc::test::ContactLog;
using sc::test::PhysicsWorld;

// One physics tick per frame, so a test can act between two known steps.
constexpr float kTick = 0.02f;

Object& looseBall(PhysicsWorld& w, Vec3 at, float mass) {
    Object& o = w.engine().create("Ball");
    o.setPosition(at);
    o.add<SphereCollider>(0.5f);
    o.add<RigidBody>(mass);
    return o;
}

// The whole run's fingerprint is folded at every step only while asked for; the fingerprint
// of the world as it is now does not depend on it.
TEST(PhysicsWorld, StepHashingOffLeavesTheRunsFingerprintAsItWas) {
    struct Run {
        uint64_t runHash, nowHash;
    };
    auto run = [](bool hashing) {
        PhysicsWorld w(kTick);
        w.world->setStepHashing(hashing);
        EXPECT_EQ(w.world->stepHashing(), hashing);
        w.ground();
        looseBall(w, {0, 3, 0}, 1);
        const uint64_t start = w.world->stateHash();
        w.engine().runFrames(30);
        EXPECT_EQ(w.world->stateHash() == start, !hashing);
        return Run{w.world->stateHash(), w.world->currentStateHash()};
    };
    const Run on = run(true), off = run(false), again = run(true);
    EXPECT_EQ(on.runHash, again.runHash);
    EXPECT_NE(on.runHash, off.runHash);
    EXPECT_EQ(on.nowHash, off.nowHash) << "the simulation itself is the same";
}

// ---------------------------------------------------------------- bodies and forces

struct ForceCase {
    const char* name;
    float mass;
    ForceMode mode;
    bool relative;
    Vec3 push;
    Vec3 expectedChange;  // of the horizontal velocity after one tick
};

class ForceModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityByTheExpectedAmountWhateverTheMass) {
    const ForceCase& c = GetParam();
    PhysicsWorld w(kTick);
    Object& ball = looseBall(w, {0, 50, 0}, c.mass);
    ball.setRotation(Quat::angleAxis(90, Vec3::up()));  // its own +Z is the world's +X
    RigidBody& rb = *ball.get<RigidBody>();
    w.runSteps(1);
    Vec3 before = rb.velocity();
    if (c.relative)
        rb.addRelativeForce(c.push, c.mode);
    else
        rb.addForce(c.push, c.mode);
    if (c.mode == ForceMode::VelocityChange) {
        // Instant: readable before the next tick.
        EXPECT_NEAR(rb.velocity().x - before.x, c.expectedChange.x, 1e-4f);
    }
    w.runSteps(1);
    Vec3 after = rb.velocity();
    EXPECT_NEAR(after.x - before.x, c.expectedChange.x, 1e-4f) << c.name;
    EXPECT_NEAR(after.z - before.z, c.expectedChange.z, 1e-4f) << c.name;
    // Gravity keeps acting alongside.
    EXPECT_NEAR(after.y - before.y, -9.81f * kTick, 1e-4f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ForceModes,
    ::testing::Values(
        // 10 m/s² over one 0.02 s tick is 0.2 m/s, for a light and a heavy body alike.
        ForceCase{"acceleration, light", 1, ForceMode::Acceleration, false, {10, 0, 0}, {0.2f, 0, 0}},
        ForceCase{"acceleration, heavy", 1500, ForceMode::Acceleration, false, {10, 0, 0}, {0.2f, 0, 0}},
        ForceCase{"velocity change, light", 1, ForceMode::VelocityChange, false, {10, 0, 0}, {10, 0, 0}},
        ForceCase{"velocity change, heavy", 1500, ForceMode::VelocityChange, false, {10, 0, 0}, {10, 0, 0}},
        // Along the body's own forward axis, which the rotation turned to world +X.
        ForceCase{"relative acceleration", 1200, ForceMode::Acceleration, true, {0, 0, 10}, {0.2f, 0, 0}},
        ForceCase{"relative velocity change", 1200, ForceMode::VelocityChange, true, {0, 0, 10}, {10, 0, 0}}),
    [](const auto& p) {
        std::string n = p.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(PhysicsBodies, AccelerationsAddedBetweenTicksAccumulateIntoTheNextTickOnly) {
    PhysicsWorld w(kTick);
    RigidBody& rb = *looseBall(w, {0, 50, 0}, 800).get<RigidBody>();
    w.runSteps(1);
    float before = rb.velocity().x;
    rb.addForce({5, 0, 0});
    rb.addForce({5, 0, 0});
    w.runSteps(1);
    EXPECT_NEAR(rb.velocity().x - before, 0.2f, 1e-4f);
    w.runSteps(1);  // nothing added: nothing carried over
    EXPECT_NEAR(rb.velocity().x - before, 0.2f, 1e-4f);
}

TEST(PhysicsBodies, DynamicBodyFallsAndItsObjectFollows) {
    PhysicsWorld w;
    w.ground();
    Object& ball = looseBall(w, {0, 5, 0}, 1);
    w.runSeconds(0.5);
    EXPECT_LT(ball.position().y, 4.0f);
    w.runSeconds(3);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.05f);  // resting on the ground
}

TEST(PhysicsBodies, SettingTheObjectPositionTeleportsTheBodyAndKeepsItsVelocity) {
    PhysicsWorld w(kTick);
    Object& ball = looseBall(w, {0, 100, 0}, 1);
    RigidBody& rb = *ball.get<RigidBody>();
    rb.setVelocity({3, 0, 0});
    w.runSteps(1);
    ball.setPosition({50, 200, 0});
    w.runSteps(1);
    EXPECT_NEAR(ball.position().x, 50 + 3 * kTick, 1e-3f);
    EXPECT_NEAR(ball.position().y, 200, 0.05f);
    EXPECT_NEAR(rb.velocity().x, 3, 1e-4f);
}

TEST(PhysicsBodies, MovePositionAndRotationHappenAtTheNextTick) {
    PhysicsWorld w(kTick);
    Object& ball = looseBall(w, {0, 100, 0}, 1);
    RigidBody& rb = *ball.get<RigidBody>();
    w.runSteps(1);
    rb.movePosition({10, 20, 30});
    rb.moveRotation(Quat::angleAxis(90, Vec3::up()));
    rb.setVelocity({});
    EXPECT_NEAR(ball.position().y, 100, 0.1f);  // not yet
    w.runSteps(1);
    EXPECT_NEAR(ball.position().x, 10, 1e-3f);
    EXPECT_NEAR(ball.position().z, 30, 1e-3f);
    EXPECT_NEAR(ball.position().y, 20, 0.01f);
    EXPECT_NEAR(ball.forward().x, 1, 1e-3f);
}

TEST(PhysicsBodies, KinematicBodyStopsWhereItIsAndRestartsAtRest) {
    PhysicsWorld w(kTick);
    Object& ball = looseBall(w, {0, 100, 0}, 1);
    RigidBody& rb = *ball.get<RigidBody>();
    rb.setVelocity({5, 0, 0});
    w.runSteps(3);
    rb.setKinematic(true);
    Vec3 held = ball.position();
    rb.addForce({0, 100, 0}, ForceMode::VelocityChange);  // ignored while kinematic
    rb.setVelocity({9, 9, 9});
    w.runSteps(10);
    EXPECT_EQ(ball.position(), held);
    EXPECT_EQ(rb.velocity(), Vec3{});
    rb.setKinematic(false);
    w.runSteps(1);
    EXPECT_NEAR(rb.velocity().x, 0, 1e-5f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * kTick, 1e-4f);
}

TEST(PhysicsBodies, KinematicBodyMovedByItsObjectPushesARestingBox) {
    PhysicsWorld w(kTick);
    w.ground();
    Object& box = w.box("Box", {0, 0.5f, 0}, {1, 1, 1}, false);
    box.add<RigidBody>(10);
    Object& pusher = w.box("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, false);
    pusher.add<RigidBody>(1).setKinematic(true);
    w.runSeconds(0.5);
    EXPECT_NEAR(box.position().x, 0, 0.01f);
    for (int i = 0; i < 100; ++i) {
        pusher.setPosition(pusher.position() + Vec3{0.05f, 0, 0});  // 2.5 m/s
        w.runSteps(1);
    }
    EXPECT_GT(box.position().x, 1.5f);
    EXPECT_GT(box.position().x, pusher.position().x);
}

// A box left alone long enough falls asleep on the ground among scenery; a kinematic
// hazard driven into it by its object wakes it and pushes it along.
TEST(PhysicsBodies, SleepingBoxIsWokenAndPushedByAKinematicHazard) {
    PhysicsWorld w(kTick);
    w.ground();
    for (int i = 0; i < 50; ++i) w.box("Scenery", {30.0f + i, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, false);
    Object& box = w.box("Box", {0, 0.5f, 0}, {1, 1, 1}, false);
    box.add<RigidBody>(10);
    Object& hazard = w.box("Hazard", {-8, 0.5f, 0}, {1, 1, 1}, false);
    hazard.add<RigidBody>(1).setKinematic(true);
    w.runSeconds(4);  // Bullet puts a body at rest to sleep after two seconds
    const Vec3 rest = box.position();
    EXPECT_NEAR(rest.x, 0, 0.01f);
    const uint64_t stamp = box.transformStamp();
    w.runSteps(5);
    EXPECT_EQ(box.transformStamp(), stamp) << "a sleeping body's object is not written to";
    while (hazard.position().x < 2) {
        hazard.setPosition(hazard.position() + Vec3{0.05f, 0, 0});  // 2.5 m/s
        w.runSteps(1);
    }
    EXPECT_GT(box.position().x, 1.4f);
    EXPECT_GT(box.position().x, hazard.position().x);
    EXPECT_NEAR(box.position().z, 0, 0.05f);
}

TEST(PhysicsBodies, DeactivatedBodyLeavesTheWorldAndComesBackAtRestWhereItsObjectIs) {
    PhysicsWorld w(kTick);
    Object& ball = looseBall(w, {0, 100, 0}, 1);
    RigidBody& rb = *ball.get<RigidBody>();
    rb.setVelocity({4, 0, 0});
    w.runSteps(2);
    EXPECT_EQ(w.world->bodyCount(), 1u);
    ball.setActive(false);
    EXPECT_EQ(w.world->bodyCount(), 0u);
    EXPECT_EQ(w.world->colliderCount(), 0u);
    Vec3 frozen = ball.position();
    w.runSteps(5);
    EXPECT_EQ(ball.position(), frozen);
    ball.setPosition({20, 60, 0});  // moved while away
    ball.setActive(true);
    EXPECT_EQ(w.world->bodyCount(), 1u);
    EXPECT_EQ(rb.velocity(), Vec3{});
    w.runSteps(1);
    EXPECT_NEAR(ball.position().x, 20, 1e-4f);
    EXPECT_NEAR(ball.position().y, 60, 0.01f);
}

TEST(PhysicsBodies, DisablingTheRigidBodyLeavesItsColliderAsStaticGeometry) {
    PhysicsWorld w(kTick);
    Object& ball = looseBall(w, {0, 10, 0}, 1);
    RigidBody& rb = *ball.get<RigidBody>();
    w.runSteps(5);
    rb.setEnabled(false);
    EXPECT_EQ(w.world->bodyCount(), 0u);
    EXPECT_EQ(w.world->colliderCount(), 1u);
    Vec3 stuck = ball.position();
    w.runSteps(5);
    EXPECT_EQ(ball.position(), stuck);
    auto* physics = w.engine().service<sc::Physics>();
    EXPECT_EQ(physics->overlapSphere(stuck, 0.6f, sc::kAllLayers).size(), 1u);
}

TEST(PhysicsBodies, SlowMotionSlowsPhysicsByTheTimeScale) {
    PhysicsWorld w;
    w.runSeconds(0.1);
    uint64_t start = w.steps();
    w.runSeconds(1.0);
    uint64_t normal = w.steps() - start;
    w.engine().time().setTimeScale(0.3f);
    start = w.steps();
    w.runSeconds(1.0);
    uint64_t slow = w.steps() - start;
    EXPECT_NEAR(static_cast<double>(normal), 50, 1);
    EXPECT_NEAR(static_cast<double>(slow), 15, 1);
    w.engine().time().setTimeScale(0);
    start = w.steps();
    w.runSeconds(1.0);
    EXPECT_EQ(w.steps(), start);
}

TEST(PhysicsBodies, InvalidMassIsRefusedWithAWarning) {
    PhysicsWorld w;
    RigidBody& rb = *looseBall(w, {0, 10, 0}, 2).get<RigidBody>();
    size_t mark = w.engine().log().mark();
    rb.setMass(0);
    rb.setMass(-5);
    rb.setMass(std::nanf(""));
    EXPECT_EQ(rb.mass(), 2);
    EXPECT_EQ(w.engine().log().count("mass must be a positive number", mark), 3u);
    // Given to the constructor, it is caught when the body joins, and the body still falls.
    Object& other = w.engine().create("Weightless");
    other.setPosition({5, 10, 0});
    other.add<SphereCollider>(0.5f);
    RigidBody& zero = other.add<RigidBody>(0.0f);
    EXPECT_EQ(zero.mass(), 1);
    EXPECT_EQ(w.engine().log().count("using 1", mark), 1u);
    w.runSeconds(0.5);
    EXPECT_LT(other.position().y, 9.0f);
}

// ---------------------------------------------------------------- shapes

struct ShapeCase {
    const char* name;
    std::function<void(Object&)> add;
    float restHeight;  // of the object's origin above the ground, resting
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, RestOnTheGroundAtTheirSize) {
    const ShapeCase& c = GetParam();
    PhysicsWorld w;
    w.ground();
    Object& o = w.engine().create("Thing");
    o.setPosition({0, 3, 0});
    c.add(o);
    o.add<RigidBody>(5);
    w.runSeconds(4);
    EXPECT_NEAR(o.position().y, c.restHeight, 0.03f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Colliders, Shapes,
    ::testing::Values(
        ShapeCase{"box", [](Object& o) { o.add<BoxCollider>(Vec3{2, 1, 2}); }, 0.5f},
        ShapeCase{"sphere", [](Object& o) { o.add<SphereCollider>(0.7f); }, 0.7f},
        // Standing: a capsule 2 m tall and a cylinder 1.2 m tall.
        ShapeCase{"capsule", [](Object& o) { o.add<sc::CapsuleCollider>(0.4f, 2.0f); }, 1.0f},
        ShapeCase{"cylinder", [](Object& o) { o.add<sc::CylinderCollider>(1.0f, 1.2f); }, 0.6f},
        ShapeCase{"convex_mesh",
                  [](Object& o) {
                      std::vector<Vec3> v;
                      for (float x : {-1.f, 1.f})
                          for (float y : {-0.25f, 0.25f})
                              for (float z : {-1.f, 1.f}) v.push_back({x, y, z});
                      o.add<sc::MeshCollider>(v, std::vector<uint32_t>{}, true);
                  },
                  0.26f},  // hulls keep a 1 cm margin
        ShapeCase{"scaled_box",
                  [](Object& o) {
                      o.setLocalScale({1, 3, 1});
                      o.add<BoxCollider>(Vec3{1, 1, 1});
                  },
                  1.5f},
        ShapeCase{"offset_centre",
                  [](Object& o) { o.add<BoxCollider>(Vec3{1, 1, 1}).setCenter({0, -1, 0}); }, 1.5f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Colliders, TriangleMeshFloorHoldsABallAndADrivingCar) {
    PhysicsWorld w;
    Object& floor = w.engine().create("Floor");
    std::vector<Vec3> v{{-20, 0, -20}, {20, 0, -20}, {20, 0, 60}, {-20, 0, 60}};
    floor.add<sc::MeshCollider>(v, std::vector<uint32_t>{0, 2, 1, 0, 3, 2}, false);
    Object& ball = looseBall(w, {5, 3, 0}, 1);
    sc::CarController& car = w.car();
    w.runSeconds(2);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.03f);
    EXPECT_NEAR(car.object().position().y, 0.75f, 0.05f);
    car.throttleInput = 1;
    w.runSeconds(3);
    EXPECT_GT(car.speed(), 8.0f);
    EXPECT_NEAR(car.object().position().y, 0.75f, 0.05f);
}

TEST(Colliders, ResizingAtRunTimeTakesEffect) {
    PhysicsWorld w;
    w.ground();
    Object& o = w.box("Crate", {0, 0.5f, 0}, {1, 1, 1}, false);
    o.add<RigidBody>(5);
    w.runSeconds(1);
    EXPECT_NEAR(o.position().y, 0.5f, 0.02f);
    o.get<BoxCollider>()->setSize({1, 3, 1});
    w.runSeconds(2);
    EXPECT_NEAR(o.position().y, 1.5f, 0.03f);
}

// The world's list of colliders keeps the places of those that left empty for a while:
// whatever the order they leave in, those that stay are found, counted and moved.
TEST(Colliders, ThoseThatStayWhileMostLeaveInAnyOrderAreStillThere) {
    PhysicsWorld w;
    std::vector<Object*> boxes;
    for (int i = 0; i < 12; ++i) boxes.push_back(&w.box("Box" + std::to_string(i), {3.0f * i, 0, 0}, {1, 1, 1}, false));
    w.runSteps(1);
    ASSERT_EQ(w.world->colliderCount(), 12u);
    const std::vector<int> staying{2, 7, 11};
    for (int i : {0, 5, 1, 9, 3, 10, 4, 8, 6}) {
        w.engine().destroy(*boxes[static_cast<size_t>(i)]);
        w.runSteps(1);
    }
    EXPECT_EQ(w.world->colliderCount(), staying.size());
    boxes[7]->setPosition({100, 0, 0});
    w.box("Late", {200, 0, 0}, {1, 1, 1}, false);
    w.runSteps(1);
    EXPECT_EQ(w.world->colliderCount(), staying.size() + 1);
    auto* physics = w.engine().service<sc::Physics>();
    auto nameAt = [&](Vec3 p) {
        auto found = physics->overlapSphere(p, 0.4f, sc::kAllLayers);
        return found.size() == 1 ? found[0]->object().name() : std::string("none");
    };
    EXPECT_EQ(nameAt({6, 0, 0}), "Box2");
    EXPECT_EQ(nameAt({21, 0, 0}), "none") << "moved away";
    EXPECT_EQ(nameAt({100, 0, 0}), "Box7");
    EXPECT_EQ(nameAt({33, 0, 0}), "Box11");
    EXPECT_EQ(nameAt({200, 0, 0}), "Late");
    EXPECT_EQ(nameAt({15, 0, 0}), "none") << "left";
}

// ---------------------------------------------------------------- sphere overlap

struct OverlapCase {
    const char* name;
    Vec3 center;
    sc::LayerMask layers;
    size_t expected;
};

class SphereOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(SphereOverlap, FindsGroundOnlyWithinReachAndOnTheAskedLayers) {
    const OverlapCase& c = GetParam();
    PhysicsWorld w;
    w.ground();  // top face at y = 0, layer 8
    auto* physics = w.engine().service<sc::Physics>();
    ASSERT_NE(physics, nullptr);
    auto found = physics->overlapSphere(c.center, 1, c.layers);
    EXPECT_EQ(found.size(), c.expected) << c.name;
    if (!found.empty()) {
        EXPECT_EQ(found[0]->object().name(), "Ground");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Queries, SphereOverlap,
    ::testing::Values(OverlapCase{"just_above", {0, 0.9f, 0}, sc::layerBit(sc::test::kGroundLayer), 1},
                      OverlapCase{"five_metres_up", {0, 5, 0}, sc::layerBit(sc::test::kGroundLayer), 0},
                      OverlapCase{"out_of_the_mask", {0, 0.9f, 0}, sc::layerBit(3) | sc::layerBit(0), 0},
                      OverlapCase{"all_layers", {0, 0.5f, 0}, sc::kAllLayers, 1},
                      // Touching exactly is not overlapping.
                      OverlapCase{"grazing", {0, 1.0f, 0}, sc::kAllLayers, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SphereOverlapQuery, SeesABodyWhereTheGameJustPutItAndReportsEachColliderOnce) {
    PhysicsWorld w;
    Object& car = w.car().object();
    car.setLayer(2);
    w.runSeconds(0.2);
    auto* physics = w.engine().service<sc::Physics>();
    car.setPosition({30, 10, 30});  // no step since
    auto here = physics->overlapSphere({30, 10, 30}, 3, sc::layerBit(2));
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here[0], car.get<Collider>());
    EXPECT_TRUE(physics->overlapSphere({0, 0.8f, 0}, 1, sc::layerBit(2)).empty());
}

// Several spheres in one look at the world answer as the queries of each would in turn:
// boxes, spheres and a moving (kinematic) body, each found once, in the order of the first
// sphere that reaches it; the asking body left out.
TEST(SphereOverlapQuery, SeveralSpheresAnswerAsEachInTurn) {
    PhysicsWorld w;
    w.ground();
    std::vector<Object*> things;
    for (int i = 0; i < 6; ++i) {
        Object& o = w.engine().create("Thing" + std::to_string(i));
        o.setPosition({static_cast<float>(i) * 1.5f - 4, 1, static_cast<float>(i % 2)});
        if (i % 2)
            o.add<SphereCollider>(0.4f);
        else
            o.add<BoxCollider>(Vec3{0.8f, 0.8f, 0.8f});
        if (i == 3) o.add<RigidBody>(1).setKinematic(true);
        things.push_back(&o);
    }
    Object& asking = looseBall(w, {0, 1, 3}, 1);
    w.runSeconds(0.1);
    auto* physics = w.engine().service<sc::Physics>();
    const RigidBody* ignore = asking.get<RigidBody>();
    struct Case {
        std::vector<Vec3> centers;
        float radius;
    } cases[] = {
        {{{-4, 1, 0}, {-1, 1, 0}, {2, 1, 1}, {0, 1, 3}}, 1.0f},  // a car's length of samples
        {{{3, 1, 0}, {-3, 1, 0}}, 2.0f},                          // far apart, out of order
        {{{0, 1, 3}}, 0.6f},                                      // one: only the asking body
        {{{0.5f, 1, 0}, {0.5f, 1, 0.5f}}, 1.5f},                  // the moving body, twice
        {{{0, 40, 0}, {0, 50, 0}}, 1.0f},                         // nothing there
    };
    for (const Case& c : cases) {
        std::vector<Collider*> oneByOne;
        for (Vec3 at : c.centers)
            for (Collider* found : physics->overlapSphere(at, c.radius, sc::kAllLayers, ignore))
                if (std::find(oneByOne.begin(), oneByOne.end(), found) == oneByOne.end()) oneByOne.push_back(found);
        EXPECT_EQ(physics->overlapSpheres(c.centers, c.radius, sc::kAllLayers, ignore), oneByOne)
            << c.centers.size() << " spheres of " << c.radius;
    }
    std::vector<std::string> names;
    for (Collider* c : physics->overlapSpheres(cases[0].centers, 1.0f, sc::kAllLayers, ignore))
        names.push_back(c->object().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Thing0", "Thing2", "Thing4"})) << "the ground only grazed";
    bool kinematic = false;
    for (Collider* c : physics->overlapSpheres(cases[3].centers, 1.5f, sc::kAllLayers, ignore))
        kinematic |= c->attachedRigidBody() && c->attachedRigidBody()->isKinematic();
    EXPECT_TRUE(kinematic);
    EXPECT_TRUE(physics->overlapSpheres({}, 1.0f, sc::kAllLayers, ignore).empty());
}

// The ground probe from inside a car: the asking body is left out, whatever the mask says,
// while anything else on the same layer at the same place is still found, and so is the
// ground under both.
TEST(SphereOverlapQuery, LeavesOutTheAskingBodyOnly) {
    PhysicsWorld w;
    w.ground();
    Object& car = w.car().object();
    car.setLayer(2);
    w.runSeconds(0.5);
    auto* physics = w.engine().service<sc::Physics>();
    auto* body = car.get<sc::RigidBody>();
    const sc::LayerMask both = sc::layerBit(2) | sc::layerBit(sc::test::kGroundLayer);
    auto all = physics->overlapSphere(car.position(), 1, both);
    auto ground = physics->overlapSphere(car.position(), 1, both, body);
    ASSERT_EQ(all.size(), 2u);
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(ground[0]->object().name(), "Ground");
    EXPECT_TRUE(physics->overlapSphere(car.position(), 1, sc::layerBit(2), body).empty());

    Object& other = w.box("Other", car.position(), {1, 1, 1}, false);
    other.setLayer(2);
    auto withOther = physics->overlapSphere(car.position(), 1, sc::layerBit(2), body);
    ASSERT_EQ(withOther.size(), 1u);
    EXPECT_EQ(withOther[0]->object().name(), "Other");
}

// ---------------------------------------------------------------- triggers and collisions

TEST(PhysicsContacts, BoxDroppedOnTaggedGroundReportsOneCollisionToBothSides) {
    PhysicsWorld w;
    Object& ground = w.ground();
    auto& groundLog = ground.add<ContactLog>(w.world.get());
    Object& crate = w.box("Crate", {0, 3, 0}, {1, 1, 1}, false);
    crate.add<RigidBody>(20);
    auto& crateLog = crate.add<ContactLog>(w.world.get());
    w.runSeconds(4);  // falls, bounces a little, settles
    ASSERT_EQ(crateLog.entries.size(), 1u);
    const auto& hit = crateLog.entries[0];
    EXPECT_FALSE(hit.trigger);
    EXPECT_EQ(hit.otherTag, "ground");
    EXPECT_EQ(hit.collision.collider, ground.get<Collider>());
    EXPECT_NEAR(hit.collision.normal.y, 1, 1e-3f);          // from the ground up towards the crate
    EXPECT_LT(hit.collision.relativeVelocity.y, -5.0f);      // the crate was falling onto it
    EXPECT_NEAR(hit.collision.point.y, 0, 0.05f);
    ASSERT_EQ(groundLog.entries.size(), 1u);
    EXPECT_EQ(groundLog.entries[0].other, "Crate");
    EXPECT_NEAR(groundLog.entries[0].collision.normal.y, -1, 1e-3f);
    EXPECT_EQ(groundLog.entries[0].step, hit.step);
}

TEST(PhysicsContacts, ContactsOfAChildColliderReachTheRigidBodyObjectToo) {
    PhysicsWorld w;
    w.ground();
    Object& parent = w.engine().create("Parent");
    parent.setPosition({0, 3, 0});
    parent.add<RigidBody>(5);
    Object& child = w.engine().create("Child", &parent);
    child.add<BoxCollider>(Vec3{1, 1, 1});
    auto& parentLog = parent.add<ContactLog>(w.world.get());
    auto& childLog = child.add<ContactLog>(w.world.get());
    w.runSeconds(3);
    EXPECT_EQ(parentLog.count(false, "Ground"), 1u);
    EXPECT_EQ(childLog.count(false, "Ground"), 1u);
    EXPECT_NEAR(parent.position().y, 0.5f, 0.05f);
}

TEST(PhysicsContacts, RuntimeRigidBodyTurnsALooseTriggerBoxIntoSomethingToKnockOver) {
    PhysicsWorld w;
    w.ground();
    Object& crate = w.box("Crate", {0, 0.5f, 6}, {1, 1, 1}, true, "box");
    auto& crateLog = crate.add<ContactLog>(w.world.get());
    sc::CarController& car = w.car();
    auto& carLog = car.object().add<ContactLog>(w.world.get());
    carLog.onTrigger = [](Collider& other) {
        if (!other.object().compareTag("box")) return;
        other.setTrigger(false);
        if (!other.object().get<RigidBody>()) other.object().add<RigidBody>(30);
    };
    w.runSeconds(0.5);
    car.throttleInput = 1;
    w.runSeconds(2.5);
    EXPECT_EQ(carLog.count(true, "Crate"), 1u);
    EXPECT_EQ(crateLog.count(true, "Car"), 1u);
    ASSERT_NE(crate.get<RigidBody>(), nullptr);
    EXPECT_FALSE(crate.get<Collider>()->isTrigger());
    // Knocked away ahead of the car, no longer where it stood.
    EXPECT_GT(distance(crate.position(), {0, 0.5f, 6}), 2.0f);
}

// The car drives along +Z through a trigger box; a trigger sphere hangs beside the road so
// that its bounding box overlaps the car's while the sphere itself stays clear of it.
TEST(PhysicsContacts, TriggerReportsOnceAtTheStepTheChassisEntersAndNotForAVolumeItPassesOver) {
    PhysicsWorld w;
    w.ground();
    const float nearFace = 15;  // trigger box spans z 15 .. 19
    Object& gate = w.box("Gate", {0, 1, 17}, {6, 2, 4}, true, "checkPoint");
    auto& gateLog = gate.add<ContactLog>(w.world.get());
    // Sphere of radius 2 centred 2.6 m to the right and 2.8 m up: its box reaches down to
    // x 0.6 and y 0.8, inside the chassis box (x up to 0.9, roof at about 1.25); the
    // nearest chassis edge is 2.3 m from its centre.
    Object& lamp = w.engine().create("Lamp");
    lamp.setPosition({2.6f, 2.8f, 30});
    lamp.add<SphereCollider>(2.0f).setTrigger(true);
    auto& lampLog = lamp.add<ContactLog>(w.world.get());

    sc::CarController& car = w.car();
    auto& carLog = car.object().add<ContactLog>(w.world.get());
    float noseBefore = 0;
    float noseAtEntry = 0, noseBeforeEntry = 0;
    car.object().add<sc::test::TickHook>([&] { noseBefore = car.object().transformPoint({0, 0, 2}).z; });
    carLog.onTrigger = [&](Collider&) {
        noseAtEntry = car.object().transformPoint({0, 0, 2}).z;
        noseBeforeEntry = noseBefore;
    };
    w.runSeconds(0.5);
    car.throttleInput = 1;
    w.runSeconds(6);
    ASSERT_GT(car.object().position().z, 40) << "the car must have driven past both volumes";
    // Still on the centre line at the ride height the sphere's placement assumes.
    EXPECT_LT(std::fabs(car.object().position().x), 0.2f);
    EXPECT_NEAR(car.object().position().y, 0.75f, 0.05f);

    EXPECT_EQ(carLog.count(true, "Gate"), 1u);
    EXPECT_EQ(gateLog.count(true, "Car"), 1u);
    EXPECT_LT(noseBeforeEntry, nearFace + 0.02f);
    EXPECT_GT(noseAtEntry, nearFace - 0.02f);
    EXPECT_EQ(carLog.count(true, "Lamp"), 0u);
    EXPECT_EQ(lampLog.entries.size(), 0u);
}

TEST(PhysicsContacts, TriggerVolumesDoNotHoldUpTheWheels) {
    PhysicsWorld w;
    w.ground();
    w.box("Pad", {0, 0.25f, 0}, {6, 0.5f, 8}, true);
    sc::CarController& car = w.car({0, 1.2f, 0});
    w.runSeconds(1.5);
    // Resting on the ground through the pad, not on top of it.
    EXPECT_NEAR(car.object().position().y, 0.75f, 0.05f);
}

struct RemovalCase {
    const char* name;
    bool destroy;  // otherwise deactivate
};

class RemovedVolume : public ::testing::TestWithParam<RemovalCase> {};

// Two volumes the car enters in the same step: the car's handler of the first removes the
// second, which must then report nothing, to nobody, now or later.
TEST_P(RemovedVolume, ReportsNothingMore) {
    const RemovalCase& c = GetParam();
    PhysicsWorld w;
    w.ground();
    sc::CarController& car = w.car();
    auto& carLog = car.object().add<ContactLog>(w.world.get());
    Object& first = w.box("First", {0, 1, 12}, {4, 2, 2}, true, "jumpcollider");
    Object& second = w.box("Second", {0, 1, 12}, {4, 2, 2}, true, "star");
    auto& firstLog = first.add<ContactLog>(w.world.get());
    auto& secondLog = second.add<ContactLog>(w.world.get());
    carLog.onTrigger = [&](Collider& other) {
        if (&other.object() != &first) return;
        if (c.destroy)
            w.engine().destroy(second);
        else
            second.setActive(false);
    };
    w.runSeconds(0.5);
    car.throttleInput = 1;
    w.runSeconds(4);
    EXPECT_EQ(carLog.count(true, "First"), 1u);
    EXPECT_EQ(firstLog.count(true, "Car"), 1u);
    EXPECT_EQ(carLog.count(true, "Second"), 0u);
    if (!c.destroy) {
        EXPECT_EQ(secondLog.entries.size(), 0u);
        // Brought back while the car is far away: still nothing.
        second.setActive(true);
        w.runSeconds(0.5);
        EXPECT_EQ(carLog.count(true, "Second"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(PhysicsContacts, RemovedVolume,
                         ::testing::Values(RemovalCase{"destroyed", true}, RemovalCase{"deactivated", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PhysicsContacts, VolumeDeactivatedByItsOwnEntryIsNotReportedToItself) {
    PhysicsWorld w;
    w.ground();
    sc::CarController& car = w.car();
    auto& carLog = car.object().add<ContactLog>(w.world.get());
    Object& jump = w.box("Jump", {0, 1, 10}, {4, 2, 2}, true, "jumpcollider");
    auto& jumpLog = jump.add<ContactLog>(w.world.get());
    carLog.onTrigger = [&](Collider& other) { other.object().setActive(false); };
    w.runSeconds(0.5);
    car.throttleInput = 1;
    w.runSeconds(3);
    EXPECT_EQ(carLog.count(true, "Jump"), 1u);
    EXPECT_EQ(jumpLog.entries.size(), 0u);  // the car's side came first and switched it off
}

// A long frame runs several physics ticks; a volume destroyed in the first of them must not
// report a body that enters it in a later one, though it is only freed at the frame's end.
TEST(PhysicsContacts, VolumeDestroyedEarlyInAFrameReportsNothingLaterInIt) {
    PhysicsWorld w(0.2f);  // ten ticks a frame
    Object& zone = w.box("Zone", {0, 1, 0}, {3, 2, 3}, true);
    auto& zoneLog = zone.add<ContactLog>(w.world.get());
    Object& first = looseBall(w, {0, 1, 0}, 1);
    first.get<RigidBody>()->setKinematic(true);
    Object& second = looseBall(w, {10, 1, 0}, 1);
    second.get<RigidBody>()->setKinematic(true);
    int entries = 0;  // the log goes with the zone at the end of the frame
    zoneLog.onTrigger = [&](Collider&) {
        ++entries;
        w.engine().destroy(zone);
    };
    int ticks = 0;
    second.add<sc::test::TickHook>([&] {
        if (++ticks == 4) second.setPosition({0, 1, 0});
    });
    w.engine().frame();  // starts the hook
    w.engine().frame();
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(w.engine().find("Zone"), nullptr);
    EXPECT_EQ(w.world->colliderCount(), 2u);
    w.engine().frame();
    EXPECT_EQ(entries, 1);
}

TEST(PhysicsContacts, LeavingAndReEnteringAVolumeReportsAgain) {
    PhysicsWorld w(kTick);
    w.ground();
    Object& zone = w.box("Zone", {0, 1, 0}, {3, 2, 3}, true);
    auto& zoneLog = zone.add<ContactLog>(w.world.get());
    Object& ball = looseBall(w, {0, 1, 0}, 1);
    ball.get<RigidBody>()->setKinematic(true);
    w.runSteps(2);
    EXPECT_EQ(zoneLog.count(true, "Ball"), 1u);
    w.runSteps(5);
    EXPECT_EQ(zoneLog.count(true, "Ball"), 1u);
    ball.setPosition({10, 1, 0});
    w.runSteps(2);
    ball.setPosition({0, 1, 0});
    w.runSteps(2);
    EXPECT_EQ(zoneLog.count(true, "Ball"), 2u);
}

TEST(PhysicsContacts, StaticGeometryMovedByItsObjectCollidesWhereItNowIs) {
    PhysicsWorld w;
    Object& floor = w.ground({10, 1, 10}, 0);
    Object& ball = looseBall(w, {20, 2, 0}, 1);
    floor.setPosition({20, -0.5f, 0});  // slid under the ball before it lands
    w.runSeconds(2);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.05f);
}

// Static geometry is only re-read when its object or an ancestor is written to: a floor
// whose parent moves, one put under a parent elsewhere, one taken off it, and one whose
// grandparent turns all hold the ball where they now are.
struct MovedFloorCase {
    const char* name;
    std::function<void(PhysicsWorld&, Object& floor)> move;
};

void PrintTo(const MovedFloorCase& c, std::ostream* out) { *out << c.name; }

class StaticGeometryMoved : public ::testing::TestWithParam<MovedFloorCase> {};

TEST_P(StaticGeometryMoved, ByAnAncestorCollidesWhereItNowIs) {
    PhysicsWorld w;
    Object& floor = w.ground({10, 1, 10}, 0);
    Object& ball = looseBall(w, {20, 2, 0}, 1);
    w.runSteps(1);
    GetParam().move(w, floor);
    w.runSeconds(2);
    EXPECT_NEAR(ball.position().x, 20, 0.05f) << GetParam().name;
    EXPECT_NEAR(ball.position().y, 0.5f, 0.05f) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, StaticGeometryMoved,
    ::testing::Values(
        MovedFloorCase{"parent_moves",
                       [](PhysicsWorld& w, Object& floor) {
                           Object& rig = w.engine().create("Rig");
                           floor.setParent(&rig);
                           w.runSteps(1);
                           rig.setPosition({20, 0, 0});
                       }},
        MovedFloorCase{"put_under_a_parent_elsewhere",
                       [](PhysicsWorld& w, Object& floor) {
                           Object& rig = w.engine().create("Rig");
                           rig.setPosition({20, 0, 0});
                           floor.setParent(&rig, false);
                       }},
        MovedFloorCase{"taken_off_a_moved_parent",
                       [](PhysicsWorld& w, Object& floor) {
                           Object& rig = w.engine().create("Rig");
                           floor.setParent(&rig, false);
                           w.runSteps(1);
                           rig.setPosition({20, 0, 0});
                           w.runSteps(1);
                           floor.setParent(nullptr);  // keeps where the rig took it
                           rig.setPosition({-50, 0, 0});
                       }},
        MovedFloorCase{"grandparent_turns",
                       [](PhysicsWorld& w, Object& floor) {
                           Object& top = w.engine().create("Top");
                           Object& mid = w.engine().create("Mid", &top);
                           floor.setParent(&mid, false);
                           floor.setLocalPosition({0, -0.5f, 20});
                           w.runSteps(1);
                           top.setRotation(sc::Quat::euler({0, 90, 0}));  // +Z turns to +X
                       }}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
