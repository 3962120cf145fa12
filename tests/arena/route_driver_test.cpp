// The route-following driver on a flat ground in the real physics world.
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "level/route_driver.hpp"
#include "backends/bullet/bullet_world.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/vehicle.hpp"

namespace {

using game::RoutePoint;

// A frame of 1/64 s is exact in binary, so 64 frames make one second without rounding drift. The
// loops below count on it: 64 * 40 frames are 40 s.
constexpr float kFrame = 1.0f / 64.0f;

// The scene callback reads `route` only when the scene is built, so a test fills the route first
// and then calls start(). Until then `driver` and `car` are null.
struct Flat {
    Flat()
        : clock(sc::SystemTime{std::chrono::seconds{1718463845}}),
          engine(sc::EngineConfig{kFrame, 1, &prefs, &clock, sc::Culture::byName("en-US")}) {
        physics = sc::bullet::installBulletPhysics(engine);
        engine.scenes().add("flat", [this](sc::Engine& e) {
            sc::Object& ground = e.create("Ground");
            // The box is 1 m thick and centred at -0.5, which puts its upper face at y = 0, the
            // height of the route points.
            ground.setPosition({0, -0.5f, 0});
            ground.add<sc::BoxCollider>(sc::Vec3{2000, 1, 2000});
            sc::Object& c = e.create("Car");
            c.setPosition({0, 0.9f, 0});
            sc::makeCar(c, sc::CarTuning{});
            driver = &c.add<game::RouteDriver>();
            driver->waypoints = route;
            car = &c;
        });
    }
    void start() {
        engine.scenes().load("flat");
        // The first frame carries out the load, the second lets the new objects start.
        engine.frame();
        engine.frame();
    }
    sc::CarController& controller() { return *car->get<sc::CarController>(); }
    sc::RigidBody& body() { return *car->get<sc::RigidBody>(); }
    float speed() { return controller().speed(); }

    std::vector<RoutePoint> route;
    game::RouteDriver* driver = nullptr;
    sc::Object* car = nullptr;
    std::shared_ptr<sc::bullet::BulletWorld> physics;
    sc::MemoryPrefs prefs;
    sc::FakeClock clock;
    // Declared last, because it is given pointers to `prefs` and `clock`: they are built before it
    // and outlive it.
    sc::Engine engine;
};

// Distance from p to the polyline from the origin through the route, horizontally.
float offRoute(const std::vector<RoutePoint>& route, sc::Vec3 p) {
    float best = 1e9f;
    sc::Vec3 q{p.x, 0, p.z};
    for (size_t i = 0; i < route.size(); ++i) {
        sc::Vec3 a = i == 0 ? sc::Vec3{} : route[i - 1].position, b = route[i].position;
        sc::Vec3 ab = b - a;
        // The clamp keeps the nearest point on the leg itself. For a leg from the origin to (0, 0,
        // 10) and p at (3, 0, 5), t is 50 / 100 = 0.5, the nearest point is (0, 0, 5) and the
        // distance 3. Neighbouring points must differ, and the first must not be the origin, or
        // the division is by zero.
        float t = std::clamp(dot(q - a, ab) / ab.lengthSquared(), 0.0f, 1.0f);
        best = std::min(best, distance(q, a + ab * t));
    }
    return best;
}

TEST(RouteDriver, FollowsTheRouteSlowsForASharpBendAndStopsAtTheEnd) {
    Flat w;
    for (int z = 10; z <= 100; z += 10) w.route.push_back({{0, 0, float(z)}, 20});
    // A right-hand quarter bend of 20 m radius, taken at 10 m/s.
    const sc::Vec3 centre{20, 0, 100};
    for (int deg = 10; deg <= 90; deg += 10) {
        float a = float(deg) * sc::kDegToRad;
        // At 0° this would be (0, 0, 100), where the straight ends, and at 90° it is (20, 0, 120),
        // where the next one begins. At 60° x is 20 - 10 = 10, the limit used for bendSpeed below.
        w.route.push_back({centre + sc::Vec3{-20 * std::cos(a), 0, 20 * std::sin(a)}, 10});
    }
    for (int x = 30; x <= 90; x += 10) w.route.push_back({{float(x), 0, 120}, 20});
    w.route.push_back({{110, 0, 120}, 0});
    w.start();

    float fastest = 0, bendSpeed = 0, worstOff = 0;
    // The cap of 40 s turns a driver that never finishes into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 64 * 40 && !w.driver->finished(); ++i) {
        w.engine.frame();
        sc::Vec3 p = w.car->position();
        fastest = std::max(fastest, w.speed());
        worstOff = std::max(worstOff, offRoute(w.route, p));
        // From the bend's first point to 60° round it.
        if (p.z > 103.5f && p.x < 10) bendSpeed = std::max(bendSpeed, w.speed());
    }
    ASSERT_TRUE(w.driver->finished());
    EXPECT_GT(fastest, 18) << "it speeds up on the straights";
    EXPECT_LT(bendSpeed, 10 + 1.5f) << "it braked before the bend";
    EXPECT_LT(worstOff, 2.0f) << "it kept to the route";
    w.engine.advance(4);
    EXPECT_LT(std::fabs(w.speed()), 0.3f) << "and stands after the last point";
    // Taking the car's own y on both sides leaves only the horizontal distance to the last point.
    EXPECT_LT(distance(w.car->position(), {110, w.car->position().y, 120}), 8);
    EXPECT_EQ(w.controller().brakeInput, 1);
}

TEST(RouteDriver, WaitsWhileItsCarIsHeldKinematic) {
    Flat w;
    w.route = {{{0, 0, 50}, 20}, {{0, 0, 150}, 20}};
    w.start();
    w.body().setKinematic(true);
    sc::Vec3 before = w.car->position();
    w.engine.advance(2);
    EXPECT_EQ(w.controller().throttleInput, 0);
    EXPECT_EQ(w.controller().brakeInput, 0);
    EXPECT_LT(distance(w.car->position(), before), 0.01f);
    w.body().setKinematic(false);
    w.engine.advance(4);
    EXPECT_GT(w.car->position().z, before.z + 10) << "released, it drives off";
}

TEST(RouteDriver, PaceScalesTheSpeedItHolds) {
    for (float pace : {0.5f, 1.0f}) {
        Flat w;
        // The second point is far enough off that 10 s at 16 m/s, some 160 m, end well before it,
        // so the speed is read while cruising.
        w.route = {{{0, 0, 20}, 16}, {{0, 0, 600}, 16}};
        w.start();
        w.driver->speedFactor = pace;
        w.engine.advance(10);
        EXPECT_NEAR(w.speed(), 16 * pace, 1.2f) << "pace " << pace;
    }
}

TEST(RouteDriver, PicksTheRouteUpAgainAfterTheCarIsPutBack) {
    Flat w;
    for (int z = 10; z <= 200; z += 10) w.route.push_back({{0, 0, float(z)}, 15});
    w.route.push_back({{0, 0, 220}, 0});
    w.start();
    ASSERT_TRUE([&] {
        for (int i = 0; i < 64 * 20; ++i) {
            if (w.car->position().z > 120) return true;
            w.engine.frame();
        }
        return false;
    }());
    // As ResetCar does: back to a checkpoint, standing.
    w.car->setPosition({0, 0.9f, 25});
    // Object and physics body are both moved, and the velocity is cleared so that the car does not
    // roll on from its old run.
    w.body().movePosition({0, 0.9f, 25});
    w.body().setVelocity({});
    w.engine.frame();
    w.engine.frame();
    // Indices start at 0, so the points at z = 30 and 40, just ahead of z = 25, are 2 and 3.
    EXPECT_LE(w.driver->nextWaypoint(), 3u) << "it heads for the points near the car again";
    w.engine.advance(30);
    EXPECT_TRUE(w.driver->finished());
}

TEST(RouteDriver, NeverBrakesOrSteersOverAGap) {
    Flat w;
    // The leg to the third point is a flight: even though that point is slower, no brake
    // (braking off the ground pulls a car down into the gap).
    w.route = {{{0, 0, 10}, 20}, {{0, 0, 120}, 20}, {{3, 0, 150}, 6, true}, {{0, 0, 300}, 6}};
    w.start();
    bool sawFlight = false;
    for (int i = 0; i < 64 * 20; ++i) {
        w.engine.frame();
        // The ground is flat here too, so the zero inputs must come from the leg's flight mark,
        // not from wheels in the air. The point lies 3 m to the side and is slower, which would
        // otherwise call for both steering and braking.
        if (w.driver->nextWaypoint() != 2) continue;
        sawFlight = true;
        EXPECT_EQ(w.controller().brakeInput, 0);
        EXPECT_EQ(w.controller().steerInput, 0);
    }
    // Without this the test would also pass if the car never reached the flight leg.
    EXPECT_TRUE(sawFlight);
}

}  // namespace
