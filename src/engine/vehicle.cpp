#include "platform/vehicle.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/engine.hpp"

namespace sc {


void CarController::setTuning(const CarTuning& tuning) {
    tuning_ = tuning;
    if (backend()) backend()->changed(*this);
}

float CarController::speed() const { return backend() ? backend()->speed(*this) : 0.0f; }

int CarController::currentGear() const { return backend() ? backend()->gear(*this) : 1; }

int CarController::wheelsOnGround() const { return backend() ? backend()->wheelsOnGround(*this) : 0; }

// The controller stays with its car while merely disabled: a disabled car still stands on
// its wheels and brakes.
void CarController::onCreated() {
    if (backend()) return;
    if (PhysicsBackend* b = engine().service<PhysicsBackend>()) b->join(*this);
}

void CarController::onEnabled() { onCreated(); }

void CarController::onDestroyed() {
    if (backend()) backend()->leave(*this);
}

int CarEngineSound::currentGear() const {
    const CarController* cc = get<CarController>();
    return cc ? cc->currentGear() : 0;
}

float CarEngineSound::pitch() const {
    const CarController* cc = get<CarController>();
    if (!cc) return 1;
    const CarTuning& t = cc->tuning();
    int gears = t.gears > 0 ? t.gears : 1;
    float band = t.topSpeed / static_cast<float>(gears);
    if (!(band > 0)) return 1;
    int g = std::abs(cc->currentGear());
    float low = band * static_cast<float>(g > 0 ? g - 1 : 0);
    float share = (std::fabs(cc->speed()) - low) / band;
    return 1 + std::fmin(std::fmax(share, 0.0f), 1.0f);
}

CarController& makeCar(Object& root, const CarTuning& tuning) {
    // Wheels first: the controller finds them when it joins the world.
    float sag = tuning.suspensionStiffness > 0 ? 9.81f / (4 * tuning.suspensionStiffness) : 0;
    for (int i = 0; i < 4; ++i) {
        Object& wheel = root.engine().create("Wheel" + std::to_string(i), &root);
        wheel.setLocalPosition(tuning.wheelMount(i) - Vec3{0, std::fmax(tuning.suspensionTravel - sag, 0.0f), 0});
        // The tyre is drawn as a cylinder standing along its own Y axis: lay it on the axle.
        Object& tyre = root.engine().create("Tyre", &wheel);
        tyre.setLocalRotation(Quat::angleAxis(90, Vec3::forward()));
        tyre.visual = Visual{Shape::Cylinder, {tuning.wheelRadius * 2, tuning.wheelWidth, tuning.wheelRadius * 2},
                             Color::black(), Look::Wheel};
    }
    root.add<RigidBody>(tuning.mass);
    root.add<BoxCollider>(tuning.size);
    CarController& car = root.add<CarController>(tuning);
    root.add<CarEngineSound>();
    return car;
}

}  // namespace sc
