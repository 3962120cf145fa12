#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/object.hpp"
#include "platform/physics.hpp"

namespace sc {

// How one car drives. Read from the "tuning" object of a car in data/cars.json; the
// fields marked optional there may be left out and take the defaults below.
struct CarTuning {
    float mass = 1200;                 // kg
    float engineForce = 2600;          // N at each driven (rear) wheel, full throttle
    float topSpeed = 38;               // m/s; the engine stops pushing there
    float reverseSpeed = 12;           // m/s backwards (optional; a third of topSpeed)
    float brakeForce = 90;             // N·s of braking impulse per wheel per 0.02 s tick (4.5 kN at 90)
    float handbrakeForce = 180;        // the same for the rear wheels under the handbrake (optional; twice brakeForce)
    float grip = 1.6f;                 // tyre friction coefficient
    float maxSteerDegrees = 32;        // front wheel angle at full lock, standing still
    float steerSpeed = 240;            // degrees per second the wheels turn towards the input (optional)
    float suspensionStiffness = 24;    // spring rate per kg of car, N/m/kg (sag = 9.81 / (4 × this))
    float suspensionTravel = 0.35f;    // m the wheel hangs below its mount at full extension
    float damping = 2.3f;              // suspension damping per kg of car, N·s/m/kg
    Vec3 size{1.8f, 1.0f, 4.0f};       // chassis box: width, height, length, m
    float wheelRadius = 0.38f;         // m
    float wheelWidth = 0.3f;           // m, for the wheel objects a renderer draws (optional)
    int gears = 5;                     // forward gears of the automatic gearbox (optional)
    float drag = 0.05f;                // velocity lost per second to air and rolling, [0, 1) (optional)

    // Where wheel `wheel` is mounted on the chassis, in the car object's axes, metres:
    // 0 front left, 1 front right, 2 rear left, 3 rear right. The wheel hangs below it.
    Vec3 wheelMount(int wheel) const;

    // Reads a "tuning" object; missing required fields, unknown fields, wrong types and
    // out-of-range values throw std::invalid_argument naming the field. (Defined in sc_bullet.)
    static CarTuning fromJson(const nlohmann::json& tuning);
};

// The car controller: turns the driver's inputs into wheel forces on a raycast vehicle
// built on the RigidBody of the same object. Its wheels are placed from the tuning (front
// left, front right, rear left, rear right); children named "Wheel0".."Wheel3" are moved
// to them after every physics tick. The controller sets the body's mass, centre of mass
// and damping from the tuning. Disabled (setEnabled(false)) it ignores its inputs and
// holds the car with full brakes.
class CarController : public Component, public PhysicsLink {
public:
    explicit CarController(CarTuning tuning = {}) : tuning_(tuning) { markKind(detail::kCarControllerKind); }

    // The driver's pedals and wheel, read at every physics tick; values outside the
    // ranges are clamped there. Positive throttle drives forwards, negative reverses (and
    // brakes while the car still rolls forwards faster than 1 m/s, and vice versa).
    float throttleInput = 0;   // -1 .. 1
    float brakeInput = 0;      // 0 .. 1; any brake cuts the engine
    float handbrakeInput = 0;  // 0 .. 1; locks the rear wheels and cuts the engine
    float steerInput = 0;      // -1 (full left) .. 1 (full right)

    const CarTuning& tuning() const { return tuning_; }
    // Rebuilds the wheels and the body's mass properties at once.
    void setTuning(const CarTuning& tuning);

    // Signed speed along the car's forward axis, m/s (negative when reversing); 0 out of the world.
    float speed() const;
    // Gear of the automatic gearbox: 1 .. tuning().gears going forwards, -1 in reverse.
    int currentGear() const;
    // Wheels (0 .. 4) that touched solid ground at the last physics tick; 0 out of the world.
    int wheelsOnGround() const;

protected:
    void onCreated() override;
    void onEnabled() override;
    void onDestroyed() override;

private:
    CarTuning tuning_;
};
template <>
inline constexpr uint8_t detail::kComponentKind<CarController> = detail::kCarControllerKind;

// The engine sound of a car: reports the gear and engine pitch of the CarController on
// its object (a renderer or audio backend reads them).
class CarEngineSound : public Component {
public:
    // The controller's current gear; 0 without one.
    int currentGear() const;
    // 1 at the bottom of the gear's speed band, 2 at the top; 1 without a controller.
    float pitch() const;
};

// Builds a drivable car on `root`: RigidBody, chassis BoxCollider of tuning.size,
// CarController, CarEngineSound and four "Wheel0".."Wheel3" children with cylinder
// visuals. Call on an object that has none of these yet.
CarController& makeCar(Object& root, const CarTuning& tuning);

// ---------------------------------------------------------------- inline implementations

inline Vec3 CarTuning::wheelMount(int wheel) const {
    float x = std::max(size.x * 0.5f - wheelWidth * 0.5f, 0.1f);
    float z = std::max(size.z * 0.5f - wheelRadius * 1.2f, 0.2f);
    float y = -size.y * 0.5f + wheelRadius;
    return {(wheel % 2 == 0) ? -x : x, y, wheel < 2 ? z : -z};
}

}  // namespace sc
