#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "backends/gl/mat4.hpp"
#include "backends/gl/sky_look.hpp"
#include "platform/particles.hpp"

namespace sc::gl {

struct Particle {
    Vec3 position, velocity;
    float age = 0, life = 1, size = 0.3f;
    Color color;
    float gravity = 0;
    ParticleEmitter::Kind kind = ParticleEmitter::Kind::Smoke;
};

// The particles of every active emitter, moved on real time. An emitter first seen (or
// seen again after a frame without it) fires its burst; a steady stream follows its rate.
// Only a look: it has its own random source, so the game's stays untouched.
class ParticleField {
public:
    static constexpr size_t kMaxParticles = 6000;

    // Starts a frame: emitters not fed again before update() count as switched off.
    void beginFrame();
    // An active emitter this frame at its world pose.
    void feed(const ParticleEmitter& emitter, Vec3 position, Quat rotation);
    // Emits for the emitters fed this frame and moves every particle `dt` seconds on.
    void update(float dt);
    const std::vector<Particle>& particles() const { return particles_; }
    // Colour (sRGB) and opacity of a particle now; glowing kinds are marked by a negative alpha.
    static Color look(const Particle& p);
    static float sizeNow(const Particle& p);

private:
    struct Source {
        ParticleSettings config;
        Vec3 position, lastPosition;
        Quat rotation;
        float pending = 0;
        bool seen = false, fresh = true;
    };
    void spawn(const Source& s, Vec3 velocityOfSource);
    float random01();

    std::unordered_map<const ParticleEmitter*, Source> sources_;
    std::vector<Particle> particles_;
    uint32_t seed_ = 0x9e3779b9u;
};

// The field drawn as camera-facing discs, all in one instanced draw.
class ParticleBatch {
public:
    void init();
    void release();
    void beginFrame() { field_.beginFrame(); }
    void feed(const ParticleEmitter& e, Vec3 p, Quat r) { field_.feed(e, p, r); }
    void update(float dt) { field_.update(dt); }
    // Returns how many particles it drew.
    int draw(const Mat4& viewProj, Quat cameraRotation, const SkyLook& look, const SkyMaterial& sky);

private:
    ParticleField field_;
    unsigned program_ = 0, vao_ = 0, corners_ = 0, instances_ = 0;
};

}  // namespace sc::gl
