#pragma once
#include "platform/object.hpp"

namespace sc {

// How a stream of particles looks and moves. Directions are in the emitting object's axes.
struct ParticleSettings {
    enum class Kind { Flame, Smoke, Sparkle, Confetti, Debris };
    Kind kind = Kind::Smoke;
    float rate = 30;             // particles per second of real time while emitting
    int burst = 0;               // particles at once each time the object becomes active
    float lifetime = 0.6f;       // s
    Vec3 direction{0, 0, -1};    // the way the bits leave the object
    float speed = 2;             // m/s
    float spread = 0.3f;         // 0 a thin jet .. 1 every way
    float size = 0.3f;           // m across at birth
    float gravity = 0;           // m/s² pulling the bits down (negative lifts them)
    Color color{1, 1, 1, 1};
    // Emits only while the object moves faster than 1 m/s (a knocked box, a falling rock).
    bool whileMoving = false;
    // Hides the object's own Visual in a renderer that draws the particles instead.
    bool replacesVisual = true;
    // Lines of speed rushing past: left out for a player who asked for reduced motion.
    bool speedStreaks = false;
};

// A stream of small bits a renderer draws from its object while the object is active:
// flames, smoke, sparkles, confetti, chips. Only a look: the game never reads it back, and
// headless runs ignore it.
class ParticleEmitter : public Component, public ParticleSettings {
public:
    ParticleEmitter() = default;
    explicit ParticleEmitter(const ParticleSettings& settings) : ParticleSettings(settings) {}
};

}  // namespace sc
