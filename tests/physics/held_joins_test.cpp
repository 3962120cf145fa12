// A scene load's physics objects wait to join the world until the next frame's start, or
// until something uses the world first. Bullet must then see exactly the calls it would
// have seen had they joined at once: same order, nothing in between. These tests run the
// same scene both ways on real Bullet worlds and compare them bit for bit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "physics_fixture.hpp"

namespace sc::test {
namespace {

// Switches holding off as its scene's objects start to join: what comes after it joins at once.
class JoinAtOnce : public Component {
public:
    explicit JoinAtOnce(bullet::BulletWorld& w) : world(w) {}
    bullet::BulletWorld& world;
    void onEnabled() override { world.holdJoins(false); }
};

class Mover : public Behaviour {
public:
    void onPhysicsTick() override {
        Object& o = object();
        o.setPosition(o.position() + Vec3{0, 0, 0.05f});
    }
};

// A stretch of track laid piece by piece (the shape that makes Bullet's tree deep), boxes
// dropped on it, a kinematic pusher, a trigger and a car driving off down the track.
void buildTrack(PhysicsWorld& p, bool atOnce) {
    Engine& e = p.engine();
    if (atOnce) e.create("AtOnce").add<JoinAtOnce>(*p.world);
    p.ground({60, 1, 60}, 0);
    for (int i = 0; i < 80; ++i) {
        Object& piece = e.create("Piece" + std::to_string(i));
        piece.setPosition({std::sin(i * 0.3f) * 6, 0.25f + 0.01f * (i % 3), 4.0f + 3.5f * i});
        piece.setRotation(Quat::angleAxis(5.0f * (i % 7), Vec3::up()));
        piece.add<BoxCollider>(Vec3{8, 0.5f, 4});
    }
    for (int i = 0; i < 6; ++i) {
        Object& box = e.create("Box" + std::to_string(i));
        box.setPosition({0.6f * i - 1.5f, 2.0f + 0.7f * i, 12.0f + 2.0f * i});
        box.add<BoxCollider>(Vec3{0.8f, 0.8f, 0.8f});
        box.add<RigidBody>(2.0f + i);
    }
    Object& pusher = e.create("Pusher");
    pusher.setPosition({-1, 1, 8});
    pusher.add<BoxCollider>(Vec3{2, 1, 1});
    pusher.add<RigidBody>(10.0f).setKinematic(true);
    pusher.add<Mover>();
    Object& gate = e.create("Gate");
    gate.setPosition({0, 1, 40});
    gate.add<BoxCollider>(Vec3{10, 3, 1}).setTrigger(true);
    Object& car = e.create("Car");
    car.setPosition({0, 1.3f, 2});
    makeCar(car, CarTuning{}).throttleInput = 1;
}

struct TrackRun {
    std::vector<uint64_t> hashes;      // after each step
    std::vector<uint64_t> broadphase;  // Bullet's broadphase counters at the end
    size_t heldAfterLoad = 0;
};

TrackRun playTrack(bool atOnce, int steps) {
    PhysicsWorld p;
    TrackRun run;
    p.engine().scenes().add("Track", [&p, atOnce](Engine&) { buildTrack(p, atOnce); });
    p.engine().scenes().load("Track");
    p.engine().frame();  // the load
    run.heldAfterLoad = p.world->heldJoins();
    for (int i = 0; i < steps; ++i) {
        p.runSteps(1);
        run.hashes.push_back(p.world->stateHash());
    }
    run.broadphase = p.world->broadphaseState();
    return run;
}

TEST(HeldJoins, ALoadedSceneSimulatesBitForBitWhatItWouldHaveHadItsObjectsJoinedAtOnce) {
    const TrackRun held = playTrack(false, 240);
    const TrackRun atOnce = playTrack(true, 240);
    EXPECT_GT(held.heldAfterLoad, 90u) << "the load's joins are meant to wait for the next frame";
    EXPECT_EQ(atOnce.heldAfterLoad, 0u);
    for (size_t i = 0; i < held.hashes.size(); ++i) ASSERT_EQ(held.hashes[i], atOnce.hashes[i]) << "after step " << i + 1;
    EXPECT_EQ(held.broadphase, atOnce.broadphase);
}

// Whatever asks the world anything while joins are held gets the answer it would have got
// had they joined at once.
TEST(HeldJoins, AnyUseOfTheWorldSettlesWhatIsHeldFirst) {
    struct Case {
        const char* what;
        std::function<void(PhysicsWorld&, Object& body, Object& wall)> use;
        std::function<void(PhysicsWorld&, Object& body)> check;
    };
    const std::vector<Case> cases = {
        {"a sphere query",
         [](PhysicsWorld& p, Object&, Object& wall) {
             auto* physics = p.engine().service<Physics>();
             auto found = physics->overlapSphere(wall.position(), 0.5f, kAllLayers, nullptr);
             ASSERT_EQ(found.size(), 1u);
             EXPECT_EQ(&found[0]->object(), &wall);
         },
         nullptr},
        {"a body's velocity set",
         [](PhysicsWorld&, Object& body, Object&) { body.get<RigidBody>()->setVelocity({0, 0, 3}); },
         [](PhysicsWorld&, Object& body) { EXPECT_GT(body.get<RigidBody>()->velocity().z, 2.5f); }},
        {"a count of colliders",
         [](PhysicsWorld& p, Object&, Object&) { EXPECT_EQ(p.world->colliderCount(), 3u); }, nullptr},
        {"a body switched off", [](PhysicsWorld&, Object& body, Object&) { body.setActive(false); },
         [](PhysicsWorld& p, Object&) { EXPECT_EQ(p.world->bodyCount(), 0u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld p;
        p.ground();
        p.runSteps(1);
        p.world->holdJoins(true);
        Object& body = p.engine().create("Body");
        body.setPosition({0, 1, 0});
        body.add<BoxCollider>(Vec3::one());
        body.add<RigidBody>(1.0f);
        Object& wall = p.box("Wall", {5, 1, 0}, {1, 2, 4}, false);
        EXPECT_EQ(p.world->heldJoins(), 3u);
        c.use(p, body, wall);
        EXPECT_EQ(p.world->heldJoins(), 0u);
        p.world->holdJoins(false);
        p.runSteps(5);
        if (c.check) c.check(p, body);
    }
}

// Objects switched off or destroyed while the load that made them is still going on go
// in as they were and out again, as they would have; the world after them is the same as
// if they had never waited.
class Tidy : public Component {
public:
    explicit Tidy(const bullet::BulletWorld& w) : world(w) {}
    const bullet::BulletWorld& world;
    std::vector<Object*> boxes;
    size_t heldBefore = 0;
    void onEnabled() override {
        heldBefore = world.heldJoins();
        boxes[0]->get<RigidBody>()->setKinematic(true);
        boxes[7]->get<BoxCollider>()->setSize({2, 0.5f, 2});
        boxes[1]->get<BoxCollider>()->setTrigger(true);
        boxes[2]->setActive(false);
        boxes[3]->setActive(false);
        engine().destroy(*boxes[4]);
        boxes[5]->get<BoxCollider>()->setEnabled(false);
        boxes[6]->get<RigidBody>()->setEnabled(false);
    }
};

TEST(HeldJoins, ObjectsGoingBeforeTheyJoinedLeaveTheWorldAsTheyWouldHave) {
    auto play = [](bool atOnce) {
        PhysicsWorld p;
        Tidy* tidy = nullptr;
        p.engine().scenes().add("Boxes", [&p, &tidy, atOnce](Engine& e) {
            if (atOnce) e.create("AtOnce").add<JoinAtOnce>(*p.world);
            p.ground();
            std::vector<Object*> boxes;
            for (int i = 0; i < 8; ++i) {
                Object& b = e.create("Box" + std::to_string(i));
                b.setPosition({1.1f * i, 0.5f + 0.9f * (i % 3), 0});
                b.add<BoxCollider>(Vec3::one());
                if (i % 2 == 0) b.add<RigidBody>(1.0f);
                boxes.push_back(&b);
            }
            tidy = &e.create("Tidy").add<Tidy>(*p.world);
            tidy->boxes = boxes;
            p.box("Last", {12, 0.5f, 0}, Vec3::one(), false);
        });
        p.engine().scenes().load("Boxes");
        p.engine().frame();
        const size_t held = tidy->heldBefore;
        p.runSteps(120);
        return std::make_tuple(held > 0, p.world->colliderCount(), p.world->stateHash(), p.world->broadphaseState());
    };
    auto held = play(false);
    auto atOnce = play(true);
    EXPECT_TRUE(std::get<0>(held)) << "the boxes are meant to be waiting when they are tidied";
    EXPECT_FALSE(std::get<0>(atOnce));
    EXPECT_EQ(std::get<1>(held), 6u) << "the ground, the boxes left standing and the last one";
    EXPECT_EQ(std::get<1>(held), std::get<1>(atOnce));
    EXPECT_EQ(std::get<2>(held), std::get<2>(atOnce));
    EXPECT_EQ(std::get<3>(held), std::get<3>(atOnce));
}

}  // namespace
}  // namespace sc::test
