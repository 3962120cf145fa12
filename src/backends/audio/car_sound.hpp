#pragma once
#include <string>

#include "platform/vehicle.hpp"

namespace sc::audio {

// How a car's engine sounds: which engine loop, and the pitch it idles at and reaches at
// the top of a gear. Derived from the car's tuning, so a heavy car rumbles and a light,
// strong one screams.
struct EngineCharacter {
    std::string clip;          // "engine/small", "engine/sport" or "engine/big"
    float idlePitch = 1;       // playback rate at the bottom of a gear, standing still
    float redlinePitch = 2.6f;  // at the top of the highest gear
    float gain = 0.8f;
};
EngineCharacter engineCharacter(const CarTuning& tuning);

// What the car is doing this frame, read from its controller and body.
struct CarState {
    float gearShare = 0;     // 0 at the bottom of the current gear's speed band, 1 at its top
    int gear = 1;            // 1 .. gears forwards, -1 in reverse
    int gears = 5;
    float throttle = 0;      // -1 .. 1 (the driver's pedal)
    float handbrake = 0;     // 0 .. 1
    float speed = 0;         // m/s along the car's forward axis, signed
    float lateralSpeed = 0;  // m/s across it (sliding), unsigned
    float verticalSpeed = 0;  // m/s, world up
    bool engineOn = true;    // the controller drives (not held before the start)
};

struct CarSoundLevels {
    float enginePitch = 1;
    float engineGain = 0;
    float skidGain = 0;   // 0 .. 1
    float skidPitch = 1;
};
CarSoundLevels carSoundLevels(const EngineCharacter& character, const CarState& state);

// Loudness of a hit at `closingSpeed` m/s along the contact normal: 0 below a nudge, 1 for
// a crash.
float impactGain(float closingSpeed);

// The state of the car on `car` (its CarController and RigidBody); engineOn false without one.
CarState readCarState(const Object& car);

}  // namespace sc::audio
