// 60 simulated seconds of a car driving a straight track of ramps, in the same run:
// through our engine and physics layer (objects, components, frame loop, contact
// gathering), as the game's own car with every behaviour it has in a level (the ground
// probe each frame among them), with and without a thousand static boxes beside the track,
// and as the same world written directly against Bullet. The ratios of the medians are
// what the layer and the game's car cost.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "arena/car_particles.hpp"
#include "arena/over_lap_sphere.hpp"
#include "level/player_driving.hpp"
#include "level/route_driver.hpp"
#include "backends/bullet/bullet_world.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "level/braketextscript.hpp"
#include "level/vehicle_nitro.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/vehicle.hpp"
#include "scenes/arena_scene.hpp"
#include "scenes/track_pieces.hpp"

namespace {

using sc::Vec3;

constexpr float kStep = 0.02f;
constexpr int kSteps = 3000;  // 60 s
constexpr int kSettleSteps = 150;  // 3 s
constexpr float kTileLength = 100;
constexpr int kTiles = 26;
constexpr float kTrackWidth = 40;
constexpr float kRampLength = 12, kRampHeight = 2.5f, kRampWidth = 12;

std::vector<float> rampStarts() {
    std::vector<float> z;
    for (float s = 100; s < kTileLength * (kTiles - 1); s += 150) z.push_back(s);
    return z;
}

std::vector<Vec3> wedge(float z0) {
    float x = kRampWidth / 2;
    return {{-x, 0, z0}, {x, 0, z0}, {-x, 0, z0 + kRampLength}, {x, 0, z0 + kRampLength},
            {-x, kRampHeight, z0 + kRampLength}, {x, kRampHeight, z0 + kRampLength}};
}

// The same driver for both worlds: full throttle, steer back to the centre line.
struct Controls {
    float throttle, steer;
};
Controls drive(float x, float headingX) { return {1.0f, std::clamp(-0.15f * x - 1.5f * headingX, -1.0f, 1.0f)}; }

// ---------------------------------------------------------------- through our layer

class Driver : public sc::Behaviour {
public:
    void onPhysicsTick() override {
        auto* car = object().get<sc::CarController>();
        Controls c = drive(object().position().x, object().forward().x);
        car->throttleInput = c.throttle;
        car->steerInput = c.steer;
    }
};

struct LayerRun {
    float z;
    uint64_t steps;
};

LayerRun runLayer(bool throughFrames) {
    sc::MemoryPrefs prefs;
    sc::FakeClock clock{sc::SystemTime{}};
    sc::Engine engine(sc::EngineConfig{1.0f / 60.0f, 1, &prefs, &clock});
    auto world = sc::bullet::installBulletPhysics(engine);
    for (int i = 0; i < kTiles; ++i) {
        sc::Object& tile = engine.create("Tile");
        tile.setTag("ground");
        tile.setPosition({0, -0.5f, (static_cast<float>(i) + 0.5f) * kTileLength - 20});
        tile.add<sc::BoxCollider>(Vec3{kTrackWidth, 1, kTileLength});
    }
    for (float z : rampStarts()) {
        sc::Object& ramp = engine.create("Ramp");
        ramp.add<sc::MeshCollider>(wedge(z), std::vector<uint32_t>{}, true);
    }
    sc::Object& car = engine.create("Car");
    car.setPosition({0, 0.8f, 0});
    sc::makeCar(car, sc::CarTuning{});
    car.add<Driver>();
    if (throughFrames) {
        while (world->stepCount() < kSteps) engine.frame();
    } else {
        Driver& driver = *car.get<Driver>();
        while (world->stepCount() < kSteps) {
            driver.onPhysicsTick();
            world->step(kStep);
        }
    }
    return {car.position().z, world->stepCount()};
}

// ---------------------------------------------------------------- the game's car

// The player car as the arena scenes fit it: its body, flames and exhaust objects, and every
// behaviour of the car (brake hint, ground probe and contact handler, nitro, particles,
// keyboard driving, autopilot switched off), on the track layer's ground, with our driver
// at the wheel. `extraBoxes` static boxes stand beside the track, out of the car's reach.
// With `framesOnly` the benchmark's clock runs only while the frames play once the scene
// has settled: not while it is built or torn down, nor over the first three seconds, while
// Bullet still moves the freshly loaded scenery into its tree of resting objects and
// reshapes that tree (a cost of the load, spread over its first hundred steps).
double runGameCar(int extraBoxes, benchmark::State* framesOnly = nullptr) {
    sc::MemoryPrefs prefs;
    sc::FakeClock clock{sc::SystemTime{}};
    sc::Engine engine(sc::EngineConfig{1.0f / 60.0f, 1, &prefs, &clock});
    auto world = sc::bullet::installBulletPhysics(engine);
    for (int i = 0; i < kTiles; ++i) {
        sc::Object& tile = engine.create("Tile");
        tile.setTag("ground");
        tile.setLayer(game::kTrackLayer);
        tile.setPosition({0, -0.5f, (static_cast<float>(i) + 0.5f) * kTileLength - 20});
        tile.add<sc::BoxCollider>(Vec3{kTrackWidth, 1, kTileLength});
    }
    for (float z : rampStarts()) {
        sc::Object& ramp = engine.create("Ramp");
        ramp.setTag("ground");
        ramp.setLayer(game::kTrackLayer);
        ramp.add<sc::MeshCollider>(wedge(z), std::vector<uint32_t>{}, true);
    }
    sc::Object& scenery = engine.create("Scenery");
    for (int i = 0; i < extraBoxes; ++i) {
        sc::Object& box = engine.create("Box", &scenery);
        box.setLayer(game::kPropLayer);
        const float side = (i % 2) ? 1.0f : -1.0f;
        box.setLocalPosition({side * (kTrackWidth / 2 + 20 + static_cast<float>(i % 7) * 3), 0.5f,
                              static_cast<float>(i / 2) * (kTileLength * kTiles / (extraBoxes / 2 + 1))});
        box.add<sc::BoxCollider>(Vec3{1, 1, 1});
    }
    sc::Object& hint = engine.create("BrakeHint");
    hint.setActive(false);
    sc::Object& car = engine.create("Car");
    car.setTag("Player");
    car.setLayer(game::kCarLayer);
    car.setPosition({0, 0.8f, 0});
    const sc::CarTuning t;
    const float rear = -t.size.z / 2 - 0.4f;
    auto part = [&](const char* name, Vec3 at) -> sc::Object& {
        sc::Object& o = engine.create(name, &car);
        o.setLocalPosition(at);
        o.setActive(false);
        return o;
    };
    engine.create("Body", &car);
    part("StarParticles", {});
    sc::Object& burner1 = part("AfterBurner1", {-0.4f, -0.1f, rear});
    sc::Object& burner2 = part("AfterBurner2", {0.4f, -0.1f, rear});
    sc::Object& exhaust1 = part("Exhaust1", {-0.4f, -0.1f, rear});
    sc::Object& exhaust2 = part("Exhaust2", {0.4f, -0.1f, rear});
    sc::makeCar(car, t);
    car.add<game::braketextscript>().braketxt = &hint;
    car.add<game::OverLapSphere>().IsGround = sc::layerBit(game::kTrackLayer);
    auto& nitro = car.add<game::VehicleNitro>();
    nitro.carAfterBurner1 = &burner1;
    nitro.carAfterBurner2 = &burner2;
    auto& particles = car.add<game::CarParticles>();
    particles.exhaustEffect1 = &exhaust1;
    particles.exhaustEffect2 = &exhaust2;
    car.add<game::PlayerDriving>();
    car.add<game::RouteDriver>().setEnabled(false);
    car.add<Driver>();
    if (framesOnly) {
        while (world->stepCount() < kSettleSteps) engine.frame();
        framesOnly->ResumeTiming();
    }
    while (world->stepCount() < kSteps) engine.frame();
    if (framesOnly) framesOnly->PauseTiming();
    return car.position().z;
}

void BM_GameCar(benchmark::State& state) {
    double z = 0;
    for (auto _ : state) benchmark::DoNotOptimize(z = runGameCar(static_cast<int>(state.range(0))));
    state.counters["distance_m"] = z;
}

// The frames alone, the scene's loading and tearing down left out: what static geometry
// costs each frame, whatever it cost to load.
void BM_GameCarFrames(benchmark::State& state) {
    double z = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchmark::DoNotOptimize(z = runGameCar(static_cast<int>(state.range(0)), &state));
        state.ResumeTiming();
    }
    state.counters["distance_m"] = z;
}

// ---------------------------------------------------------------- bare Bullet

struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRigidBody* chassis = nullptr;

    btRigidBody& addStatic(std::unique_ptr<btCollisionShape> shape, const btVector3& at) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        shapes.push_back(std::move(shape));
        world.addRigidBody(bodies.back().get());
        return *bodies.back();
    }

    ~BareWorld() {
        if (vehicle) world.removeAction(vehicle.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

// `tuned`: the world set up the way our layer sets it up (static geometry asleep, only
// moving bodies re-boxed each step), so the comparison isolates the layer itself.
float runBare(bool tuned) {
    BareWorld w;
    w.world.setGravity(btVector3(0, -9.81f, 0));
    if (tuned) w.world.setForceUpdateAllAabbs(false);
    for (int i = 0; i < kTiles; ++i)
        w.addStatic(std::make_unique<btBoxShape>(btVector3(kTrackWidth / 2, 0.5f, kTileLength / 2)),
                    btVector3(0, -0.5f, (static_cast<float>(i) + 0.5f) * kTileLength - 20));
    for (float z : rampStarts()) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (Vec3 p : wedge(z)) hull->addPoint(btVector3(p.x, p.y, p.z), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        w.addStatic(std::move(hull), btVector3(0, 0, 0));
    }
    if (tuned)
        for (auto& b : w.bodies) b->setActivationState(ISLAND_SLEEPING);

    const sc::CarTuning t;
    btVector3 com(0, -0.3f * t.size.y, 0);
    auto box = std::make_unique<btBoxShape>(btVector3(t.size.x / 2, t.size.y / 2, t.size.z / 2));
    auto compound = std::make_unique<btCompoundShape>();
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), -com), box.get());
    btVector3 inertia;
    compound->calculateLocalInertia(t.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(t.mass, nullptr, compound.get(), inertia);
    info.m_startWorldTransform.setOrigin(btVector3(0, 0.8f, 0) + com);
    w.bodies.push_back(std::make_unique<btRigidBody>(info));
    w.chassis = w.bodies.back().get();
    w.shapes.push_back(std::move(box));
    w.shapes.push_back(std::move(compound));
    w.chassis->setDamping(t.drag, 0.1f);
    w.chassis->setActivationState(DISABLE_DEACTIVATION);
    w.world.addRigidBody(w.chassis);

    btRaycastVehicle::btVehicleTuning vt;
    vt.m_suspensionStiffness = t.suspensionStiffness;
    vt.m_suspensionCompression = t.damping;
    vt.m_suspensionDamping = t.damping;
    vt.m_maxSuspensionTravelCm = t.suspensionTravel * 100;
    vt.m_frictionSlip = t.grip;
    vt.m_maxSuspensionForce = t.mass * 9.81f * 10;
    w.raycaster = std::make_unique<btDefaultVehicleRaycaster>(&w.world);
    w.vehicle = std::make_unique<btRaycastVehicle>(vt, w.chassis, w.raycaster.get());
    w.vehicle->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        Vec3 m = t.wheelMount(i);
        btWheelInfo& wheel = w.vehicle->addWheel(btVector3(m.x, m.y, m.z) - com, btVector3(0, -1, 0),
                                                 btVector3(-1, 0, 0), t.suspensionTravel, t.wheelRadius, vt, i < 2);
        wheel.m_rollInfluence = 0.1f;
    }
    w.world.addAction(w.vehicle.get());

    float steer = 0;
    for (int s = 0; s < kSteps; ++s) {
        const btTransform& tr = w.chassis->getWorldTransform();
        btVector3 forward = tr.getBasis().getColumn(2);
        float speed = forward.dot(w.chassis->getLinearVelocity());
        Controls c = drive(tr.getOrigin().x(), forward.x());
        float fade = std::clamp((t.topSpeed - speed) / (0.1f * t.topSpeed), 0.0f, 1.0f);
        for (int i = 0; i < 4; ++i) {
            w.vehicle->applyEngineForce(i >= 2 ? c.throttle * fade * t.engineForce : 0, i);
            w.vehicle->setBrake(0, i);
        }
        float lock = t.maxSteerDegrees * sc::kDegToRad * (1 - 0.5f * std::clamp(std::fabs(speed) / t.topSpeed, 0.0f, 1.0f));
        float turn = t.steerSpeed * sc::kDegToRad * kStep;
        steer += std::clamp(c.steer * lock - steer, -turn, turn);
        w.vehicle->setSteeringValue(steer, 0);
        w.vehicle->setSteeringValue(steer, 1);
        w.world.stepSimulation(kStep, 1, kStep);
    }
    return w.chassis->getWorldTransform().getOrigin().z();
}

void BM_BareBullet(benchmark::State& state) {
    float z = 0;
    for (auto _ : state) benchmark::DoNotOptimize(z = runBare(false));
    state.counters["distance_m"] = z;
}

void BM_BareBulletTuned(benchmark::State& state) {
    float z = 0;
    for (auto _ : state) benchmark::DoNotOptimize(z = runBare(true));
    state.counters["distance_m"] = z;
}

void BM_OurLayer(benchmark::State& state) {
    LayerRun r{};
    for (auto _ : state) benchmark::DoNotOptimize(r = runLayer(true));
    state.counters["distance_m"] = r.z;
    state.counters["steps"] = static_cast<double>(r.steps);
}

// The physics layer alone: our world stepped directly, without the engine's frame loop.
void BM_OurWorldStepOnly(benchmark::State& state) {
    LayerRun r{};
    for (auto _ : state) benchmark::DoNotOptimize(r = runLayer(false));
    state.counters["distance_m"] = r.z;
}

}  // namespace

BENCHMARK(BM_BareBullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBulletTuned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurWorldStepOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameCar)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameCarFrames)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);
