#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "physics/physics_fixture.hpp"

namespace {

using sc::CarController;
using sc::CarTuning;
using sc::MeshCollider;
using sc::Object;
using sc::Quat;
using sc::RigidBody;
using sc::Vec3;
using sc::test::ContactLog;
using sc::test::PhysicsWorld;

std::vector<CarTuning> rosterTunings() {
    std::ifstream in(std::string(STUNTCAR_DATA_DIR) + "/cars.json");
    auto doc = nlohmann::json::parse(in);
    std::vector<CarTuning> out;
    for (auto& car : doc.at("cars")) out.push_back(CarTuning::fromJson(car.at("tuning")));
    return out;
}

// A car on a flat ground box, settled on its wheels for half a second.
struct CarOnGround {
    PhysicsWorld w;
    CarController& car;
    Object& body;

    explicit CarOnGround(const CarTuning& t = {}, float frameTime = 1.0f / 60.0f)
        : w(frameTime), car((w.ground(), w.car({0, 0.8f, 0}, t))), body(car.object()) {
        w.runSeconds(0.5);
    }
};

TEST(Car, SettlesOnItsWheelsWithTheChassisClearOfTheGround) {
    CarOnGround c;
    c.w.runSeconds(1);
    EXPECT_NEAR(c.body.position().y, 0.75f, 0.05f);
    EXPECT_GT(c.body.up().y, 0.999f);
    EXPECT_NEAR(c.car.speed(), 0, 0.01f);
    // The wheel objects stand on the ground.
    for (int i = 0; i < 4; ++i) {
        Object* wheel = c.body.find("Wheel" + std::to_string(i));
        ASSERT_NE(wheel, nullptr);
        EXPECT_NEAR(wheel->position().y, c.car.tuning().wheelRadius, 0.03f) << i;
    }
}

// The wheels' rays find a track piece the game moved after the start where it now is:
// slid under the car they stand on it, its old place holds nothing, and slid away again
// the car falls.
TEST(Car, WheelsStandOnATrackPieceWhereTheGameMovedIt) {
    PhysicsWorld w;
    for (int i = 0; i < 200; ++i) w.box("Scenery", {-100.0f + 7 * (i % 30), 0.5f, 60.0f + 5 * (i / 30)}, {1, 1, 1}, false);
    Object& pad = w.ground({6, 1, 8}, 0);
    pad.setPosition({30, -0.5f, 0});
    CarController& car = w.car({0, 0.8f, 0});
    w.runSteps(1);
    pad.setPosition({0, -0.5f, 0});  // under the car before it has fallen far
    w.runSeconds(1.5);
    EXPECT_EQ(car.wheelsOnGround(), 4);
    EXPECT_NEAR(car.object().position().y, 0.75f, 0.05f);
    EXPECT_NEAR(car.object().find("Wheel0")->position().y, car.tuning().wheelRadius, 0.03f);
    pad.setPosition({30, -0.5f, 0});
    w.runSeconds(0.5);
    EXPECT_EQ(car.wheelsOnGround(), 0);
    EXPECT_LT(car.object().position().y, -0.3f);
}

TEST(Car, AcceleratesToASaneSpeedAndStopsUnderBrake) {
    CarOnGround c;
    c.car.throttleInput = 1;
    c.w.runSeconds(5);
    float speed = c.car.speed();
    // About 4 m/s² of drive on the default car: 15 to 25 m/s after 5 s, straight ahead.
    EXPECT_GT(speed, 15.0f);
    EXPECT_LT(speed, 25.0f);
    EXPECT_GT(c.body.position().z, 30.0f);
    EXPECT_LT(std::fabs(c.body.position().x), 0.1f);
    EXPECT_GT(c.car.currentGear(), 1);
    EXPECT_EQ(c.body.get<sc::CarEngineSound>()->currentGear(), c.car.currentGear());

    c.car.throttleInput = 0;
    c.car.brakeInput = 1;
    c.w.runSeconds(3);
    EXPECT_NEAR(c.car.speed(), 0, 0.05f);
    float stopped = c.body.position().z;
    c.w.runSeconds(1);
    EXPECT_NEAR(c.body.position().z, stopped, 0.02f);
    EXPECT_EQ(c.car.currentGear(), 1);
}

TEST(Car, NeverPassesItsTopSpeedUnderItsOwnPower) {
    CarTuning t;
    CarOnGround c(t);
    c.car.throttleInput = 1;
    float fastest = 0;
    for (int i = 0; i < 25; ++i) {
        c.w.runSeconds(1);
        fastest = std::max(fastest, c.car.speed());
    }
    EXPECT_LE(fastest, t.topSpeed);
    EXPECT_GT(fastest, 0.85f * t.topSpeed);
    EXPECT_EQ(c.car.currentGear(), t.gears);
}

TEST(Car, ReversingReadsANegativeSpeedAndTheReverseGear) {
    CarOnGround c;
    c.car.throttleInput = -1;
    c.w.runSeconds(3);
    EXPECT_LT(c.car.speed(), -3.0f);
    EXPECT_LT(c.body.position().z, -3.0f);
    EXPECT_EQ(c.car.currentGear(), -1);
    EXPECT_GE(c.car.speed(), -c.car.tuning().reverseSpeed);
}

TEST(Car, ReversedPedalBrakesWhileStillRollingForwards) {
    CarOnGround c;
    c.car.throttleInput = 1;
    c.w.runSeconds(3);
    c.car.throttleInput = -1;
    c.w.runSeconds(0.3);
    float z = c.body.position().z;
    EXPECT_GT(c.car.speed(), 0.0f);  // slowing, not yet reversing
    c.w.runSeconds(4);
    EXPECT_LT(c.car.speed(), -1.0f);
    EXPECT_LT(c.body.position().z, z + 12);
}

TEST(Car, DisabledCarCannotBeDrivenAndHoldsStill) {
    CarOnGround c;
    c.car.setEnabled(false);
    Vec3 start = c.body.position();
    c.car.throttleInput = 1;
    c.car.steerInput = 1;
    c.w.runSeconds(3);
    EXPECT_LT(distance(c.body.position(), start), 0.02f);
    EXPECT_NEAR(c.car.speed(), 0, 0.01f);
    // Still on its wheels, not dropped onto its belly.
    EXPECT_NEAR(c.body.position().y, start.y, 0.02f);
    c.car.setEnabled(true);
    c.w.runSeconds(2);
    EXPECT_GT(c.car.speed(), 3.0f);
}

TEST(Car, HandbrakeBringsAMovingCarToAStopEvenWithTheThrottleHeld) {
    CarOnGround c;
    c.car.throttleInput = 1;
    c.w.runSeconds(4);
    ASSERT_GT(c.car.speed(), 10.0f);
    c.car.handbrakeInput = 1;
    c.w.runSeconds(6);
    EXPECT_NEAR(c.car.speed(), 0, 0.05f);
}

TEST(Car, SteeringRightTurnsTowardsPlusX) {
    CarOnGround c;
    c.car.throttleInput = 0.5f;
    c.car.steerInput = 1;
    c.w.runSeconds(2);
    EXPECT_GT(c.body.position().x, 1.0f);
    EXPECT_GT(c.body.forward().x, 0.3f);
    EXPECT_GT(c.body.up().y, 0.95f);  // a full-lock turn does not roll it over
}

TEST(Car, KinematicFlagFreezesTheCarWhereItIs) {
    CarOnGround c;
    c.car.throttleInput = 1;
    c.w.runSeconds(3);
    RigidBody& rb = *c.body.get<RigidBody>();
    rb.setKinematic(true);
    Vec3 held = c.body.position();
    Quat heldRot = c.body.rotation();
    c.w.runSeconds(2);
    EXPECT_EQ(c.body.position(), held);
    EXPECT_EQ(c.body.rotation(), heldRot);
    EXPECT_NEAR(c.car.speed(), 0, 1e-4f);
    rb.setKinematic(false);
    c.w.runSeconds(2);
    EXPECT_GT(c.body.position().z, held.z + 2);  // drives on again from rest
}

TEST(Car, PutOnASpawnPointItStaysThereAndKeepsDrivingFromIt) {
    CarOnGround c;
    c.car.throttleInput = 1;
    c.w.runSeconds(1);
    c.body.setPosition({50, 0.8f, 50});
    c.body.setRotation(Quat::angleAxis(90, Vec3::up()));
    c.body.get<RigidBody>()->setVelocity({});
    c.w.runSeconds(0.1);
    EXPECT_NEAR(c.body.position().x, 50, 0.5f);
    EXPECT_NEAR(c.body.position().z, 50, 0.2f);
    c.w.runSeconds(2);
    EXPECT_GT(c.body.position().x, 53.0f);  // now heading along +X
}

TEST(Car, RosterCarsDriveDifferently) {
    auto roster = rosterTunings();
    ASSERT_GE(roster.size(), 2u);
    std::vector<float> speeds;
    for (const CarTuning& t : {roster.front(), roster.back()}) {
        CarOnGround c(t);
        EXPECT_EQ(c.body.get<RigidBody>()->mass(), t.mass);
        c.car.throttleInput = 1;
        c.w.runSeconds(12);
        speeds.push_back(c.car.speed());
    }
    EXPECT_GT(speeds[1], speeds[0] + 5);  // the last car of the roster is the fastest
}

TEST(Car, ChassisTouchingTheGroundAfterADropIsReportedOnce) {
    PhysicsWorld w;
    w.ground();
    CarController& car = w.car({0, 3, 0});
    auto& log = car.object().add<ContactLog>(w.world.get());
    w.runSeconds(3);
    ASSERT_EQ(log.count(false, "Ground"), 1u);
    EXPECT_EQ(log.entries[0].otherTag, "ground");
    EXPECT_GT(log.entries[0].collision.normal.y, 0.99f);
}

TEST(Car, DrivingIntoAWallReportsTheCollisionFacingBack) {
    PhysicsWorld w;
    w.ground();
    Object& wall = w.box("Wall", {0, 1.5f, 25}, {10, 3, 1}, false, "wall");
    auto& wallLog = wall.add<ContactLog>(w.world.get());
    CarController& car = w.car();
    auto& log = car.object().add<ContactLog>(w.world.get());
    w.runSeconds(0.5);
    car.throttleInput = 1;
    w.runSeconds(6);
    ASSERT_EQ(log.count(false, "Wall"), 1u);
    const ContactLog::Entry* hit = nullptr;
    for (auto& e : log.entries)
        if (e.other == "Wall") hit = &e;
    EXPECT_LT(hit->collision.normal.z, -0.9f);           // pushed back, away from the wall
    EXPECT_GT(hit->collision.relativeVelocity.z, 5.0f);   // driving into it
    EXPECT_EQ(wallLog.count(false, "Car"), 1u);
    EXPECT_LT(car.object().position().z, 25.0f);
}

// A ramp: a wedge rising along +Z from z0 to z0 + length up to `height`.
Object& ramp(PhysicsWorld& w, float z0, float length, float height, float width = 8) {
    Object& r = w.engine().create("Ramp");
    r.setTag("ground");
    r.setLayer(sc::test::kGroundLayer);
    float x = width / 2;
    std::vector<Vec3> v{{-x, 0, z0}, {x, 0, z0}, {-x, 0, z0 + length}, {x, 0, z0 + length},
                        {-x, height, z0 + length}, {x, height, z0 + length}};
    r.add<MeshCollider>(v, std::vector<uint32_t>{}, true);
    return r;
}

TEST(Car, JumpsARampAndLandsOnItsWheels) {
    PhysicsWorld w;
    w.ground();
    ramp(w, 30, 12, 2.5f);
    CarController& car = w.car();
    auto& log = car.object().add<ContactLog>(w.world.get());
    w.runSeconds(0.5);
    car.throttleInput = 1;
    float highest = 0;
    for (int i = 0; i < 60 * 8; ++i) {
        w.engine().frame();
        highest = std::max(highest, car.object().position().y);
    }
    EXPECT_GT(highest, 3.0f);
    EXPECT_GT(car.object().position().z, 60.0f);
    EXPECT_GT(car.object().up().y, 0.9f);
    // Ground, ramp, then ground again after the flight.
    EXPECT_GE(log.count(false, "Ground"), 2u);
    EXPECT_GE(log.count(false, "Ramp"), 1u);
}

// Bit patterns of the car's final state, folded with FNV-1a.
uint64_t hashState(const Object& car) {
    const RigidBody& rb = *car.get<RigidBody>();
    Vec3 p = car.position(), v = rb.velocity(), w = rb.angularVelocity();
    Quat q = car.rotation();
    float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z};
    uint64_t h = 1469598103934665603ull;
    for (float f : values) {
        uint32_t bits = std::bit_cast<uint32_t>(f);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// 20 s of scripted driving over ramps, with a box to hit, steering, braking and reversing.
uint64_t scriptedDrive() {
    PhysicsWorld w;
    w.ground();
    ramp(w, 40, 12, 2.5f);
    w.box("Crate", {3, 0.5f, 90}, {1, 1, 1}, false).add<RigidBody>(40);
    CarController& car = w.car();
    for (int frame = 0; frame < 60 * 20; ++frame) {
        float t = static_cast<float>(frame) / 60.0f;
        car.throttleInput = t < 12 ? 1.0f : (t < 16 ? 0.0f : -1.0f);
        car.brakeInput = (t >= 12 && t < 16) ? 1.0f : 0.0f;
        car.steerInput = t > 7 && t < 9 ? 0.4f : (t > 9 && t < 10 ? -0.3f : 0.0f);
        w.engine().frame();
    }
    return hashState(car.object());
}

// The state hash has been 0eed580137535dac in the debug (sanitised) and release builds
// alike on Bullet 3.24, GCC 12, x86-64; it is compared between two runs, not against that
// value, so an update of Bullet does not break the test.
TEST(Car, ScriptedDriveIsBitIdenticalAcrossRuns) {
    uint64_t first = scriptedDrive();
    uint64_t second = scriptedDrive();
    EXPECT_EQ(first, second);
    std::printf("scripted drive state hash: %016llx\n", static_cast<unsigned long long>(first));
}

}  // namespace
