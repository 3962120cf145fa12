#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/bullet/bullet_world.hpp"
#include "platform/physics.hpp"
#include "platform/vehicle.hpp"
#include "support/test_engine.hpp"

namespace sc::test {

inline constexpr int kGroundLayer = 8;

// A headless engine with a real Bullet world installed.
struct PhysicsWorld {
    TestEngine t;
    std::shared_ptr<bullet::BulletWorld> world;

    explicit PhysicsWorld(float frameTime = 1.0f / 60.0f) : t(1, frameTime), world(bullet::installBulletPhysics(t.engine)) {}

    Engine& engine() { return t.engine; }
    uint64_t steps() const { return world->stepCount(); }

    // A static box whose top face is at `top`.
    Object& ground(Vec3 size = {400, 1, 2000}, float top = 0, std::string tag = "ground") {
        Object& g = engine().create("Ground");
        g.setTag(std::move(tag));
        g.setLayer(kGroundLayer);
        g.setPosition({0, top - size.y * 0.5f, 0});
        g.add<BoxCollider>(size);
        return g;
    }

    Object& box(std::string name, Vec3 position, Vec3 size, bool trigger, std::string tag = "Untagged") {
        Object& b = engine().create(std::move(name));
        b.setTag(std::move(tag));
        b.setPosition(position);
        b.add<BoxCollider>(size).setTrigger(trigger);
        return b;
    }

    // A car standing on flat ground at the origin, facing +Z, settled on its wheels.
    CarController& car(Vec3 position = {0, 0.8f, 0}, const CarTuning& tuning = {}, std::string name = "Car") {
        Object& c = engine().create(std::move(name));
        c.setPosition(position);
        return makeCar(c, tuning);
    }

    // Runs frames until `count` more physics steps have been taken.
    void runSteps(uint64_t count) {
        uint64_t until = steps() + count;
        while (steps() < until) engine().frame();
    }
    void runSeconds(double seconds) { engine().advance(seconds); }
};

// Writes down every contact hook its object receives.
class ContactLog : public Behaviour {
public:
    struct Entry {
        bool trigger;
        std::string other;     // the other collider's object name
        std::string otherTag;
        uint64_t step;         // physics steps taken when it arrived
        Collision collision;   // solid contacts only
    };

    explicit ContactLog(const bullet::BulletWorld* w) : world(w) {}
    const bullet::BulletWorld* world;
    std::vector<Entry> entries;
    std::function<void(Collider&)> onTrigger;
    std::function<void(const Collision&)> onCollision;

    void onTriggerEnter(Collider& other) override {
        entries.push_back({true, other.object().name(), other.object().tag(), world->stepCount(), {}});
        if (onTrigger) onTrigger(other);
    }
    void onCollisionEnter(const Collision& c) override {
        entries.push_back({false, c.object->name(), c.object->tag(), world->stepCount(), c});
        if (onCollision) onCollision(c);
    }

    size_t count(bool trigger, const std::string& other) const {
        size_t n = 0;
        for (auto& e : entries) n += e.trigger == trigger && e.other == other;
        return n;
    }
};

// Calls a function at every physics tick (before the step).
class TickHook : public Behaviour {
public:
    explicit TickHook(std::function<void()> f) : fn(std::move(f)) {}
    std::function<void()> fn;
    void onPhysicsTick() override { fn(); }
};

}  // namespace sc::test
