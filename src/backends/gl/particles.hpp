#pragma once
#include <algorithm>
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
    float stretch = 0;  // seconds of its motion it is drawn long along (a streak); 0 a round bit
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
    // A bit made by the renderer's own effects (smoke, sparks, streaks), not by an emitter.
    void emit(const Particle& p);
    // How many bits emitters throw and the field holds, against the usual (the quality
    // preset's share: 0.25 on low, 1 on medium, 1.5 on high).
    void setScale(float share) { scale_ = share > 0 ? share : 0; }
    float scale() const { return scale_; }
    // A random number in [0, 1) from the field's own source.
    float random01();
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
    size_t capacity() const { return size_t(float(kMaxParticles) * std::max(scale_, 0.25f)); }

    std::unordered_map<const ParticleEmitter*, Source> sources_;
    std::vector<Particle> particles_;
    uint32_t seed_ = 0x9e3779b9u;
    float scale_ = 1;
};

// The field drawn as camera-facing discs, all in one instanced draw.
class ParticleBatch {
public:
    void init();
    void release();
    void beginFrame() { field_.beginFrame(); }
    void feed(const ParticleEmitter& e, Vec3 p, Quat r) { field_.feed(e, p, r); }
    void update(float dt) { field_.update(dt); }
    ParticleField& field() { return field_; }
    // Returns how many particles it drew.
    int draw(const Mat4& viewProj, Quat cameraRotation, const SkyLook& look, const SkyMaterial& sky);

private:
    ParticleField field_;
    unsigned program_ = 0, vao_ = 0, corners_ = 0, instances_ = 0;
};

}  // namespace sc::gl
