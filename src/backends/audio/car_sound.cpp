#include "backends/audio/car_sound.hpp"

#include <algorithm>
#include <cmath>

namespace sc::audio {
namespace {

constexpr float kHeavyCarKg = 1400;          // at or above: the big engine
constexpr float kSportPowerPerKg = 3.0f;     // N per kg at or above: the sport engine
constexpr float kSkidFromSlideSpeed = 2.5f;  // m/s sideways before the tyres squeal
constexpr float kSkidFullSlideSpeed = 8.0f;
constexpr float kHandbrakeSkidSpeed = 2.0f;  // m/s rolling before a locked wheel squeals
constexpr float kAirborneVerticalSpeed = 4.0f;  // m/s up or down: the wheels are off the road

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

EngineCharacter engineCharacter(const CarTuning& t) {
    EngineCharacter c;
    const float powerPerKg = t.mass > 0 ? t.engineForce / t.mass : 0;
    if (t.mass >= kHeavyCarKg) {
        c.clip = "engine/big";
        c.idlePitch = 0.85f;
        c.redlinePitch = 2.3f;
        c.gain = 0.9f;
    } else if (powerPerKg >= kSportPowerPerKg) {
        c.clip = "engine/sport";
        c.idlePitch = 0.95f;
        c.redlinePitch = 2.9f;
        c.gain = 0.8f;
    } else {
        c.clip = "engine/small";
        c.idlePitch = 1.0f;
        c.redlinePitch = 2.5f;
        c.gain = 0.75f;
    }
    // Within a kind, a faster car revs a little higher, so no two cars sound alike.
    const float speedScale = std::clamp(t.topSpeed / 45.0f, 0.8f, 1.3f);
    c.idlePitch *= std::sqrt(speedScale);
    c.redlinePitch *= speedScale;
    return c;
}

CarSoundLevels carSoundLevels(const EngineCharacter& c, const CarState& s) {
    CarSoundLevels out;
    const float pedal = std::fabs(s.throttle);
    if (!s.engineOn) {
        out.enginePitch = c.idlePitch;
        out.engineGain = c.gain * 0.35f;
        return out;
    }
    // Each higher gear starts its band a little higher, so the revs climb through the gears
    // and drop back at each change.
    const int gears = std::max(s.gears, 1);
    const float gearLift = static_cast<float>(std::clamp(std::abs(s.gear), 1, gears) - 1) / static_cast<float>(gears);
    float revs = 0.25f * gearLift + (0.55f + 0.2f * gearLift) * clamp01(s.gearShare);
    // Under load the engine runs a little higher: flooring it standing still revs it up.
    revs += 0.12f * pedal;
    out.enginePitch = c.idlePitch + (c.redlinePitch - c.idlePitch) * clamp01(revs);
    out.engineGain = c.gain * (0.45f + 0.35f * pedal + 0.2f * clamp01(revs));

    const bool grounded = std::fabs(s.verticalSpeed) < kAirborneVerticalSpeed;
    if (grounded) {
        float slide = clamp01((s.lateralSpeed - kSkidFromSlideSpeed) / (kSkidFullSlideSpeed - kSkidFromSlideSpeed));
        float locked = s.handbrake > 0 ? clamp01((std::fabs(s.speed) - kHandbrakeSkidSpeed) / 10.0f) * s.handbrake : 0;
        out.skidGain = std::max(slide, locked);
        out.skidPitch = 0.9f + 0.2f * out.skidGain;
    }
    return out;
}

float impactGain(float closingSpeed) {
    constexpr float kNudge = 2.0f, kCrash = 14.0f;  // m/s
    return clamp01((std::fabs(closingSpeed) - kNudge) / (kCrash - kNudge));
}

CarState readCarState(const Object& car) {
    CarState s;
    const auto* cc = car.get<CarController>();
    const auto* sound = car.get<CarEngineSound>();
    if (!cc) {
        s.engineOn = false;
        return s;
    }
    s.gears = cc->tuning().gears;
    s.gear = cc->currentGear();
    s.gearShare = sound ? sound->pitch() - 1 : 0;
    s.throttle = std::clamp(cc->throttleInput, -1.0f, 1.0f);
    s.handbrake = std::clamp(cc->handbrakeInput, 0.0f, 1.0f);
    s.speed = cc->speed();
    s.engineOn = cc->isActiveAndEnabled();
    if (const auto* rb = car.get<RigidBody>()) {
        Vec3 v = rb->velocity();
        Vec3 right = car.right();
        s.lateralSpeed = std::fabs(v.x * right.x + v.y * right.y + v.z * right.z);
        s.verticalSpeed = v.y;
    }
    return s;
}

}  // namespace sc::audio
