/*
 * Simulates short-lived particles on the CPU and draws them with one instanced call. A frame goes
 * beginFrame, feed for the active emitters, then update, which forgets sources not fed, spawns
 * from the others, and moves and ages the whole list. ParticleBatch::draw then packs the survivors
 * into a buffer, deriving colour and size from age through look and sizeNow. Sources are keyed by
 * the emitter's address but hold a copy of its settings, so update never reads through that
 * pointer.
 */
#include "backends/gl/particles.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "backends/gl/shaders.hpp"

namespace sc::gl {

using Kind = ParticleEmitter::Kind;

void ParticleField::beginFrame() {
    for (auto& [key, s] : sources_) s.seen = false;
}

void ParticleField::feed(const ParticleEmitter& emitter, Vec3 position, Quat rotation) {
    // An emitter already known keeps its `pending` fraction and `lastPosition`; a new one starts
    // with `fresh` set, which makes update() fire its burst.
    auto [it, inserted] = sources_.try_emplace(&emitter);
    Source& s = it->second;
    s.config = static_cast<const ParticleSettings&>(emitter);
    // There is no earlier position on first sight, so without this update() would measure a false
    // velocity and fling the burst along it.
    if (inserted) s.lastPosition = position;
    s.position = position;
    s.rotation = rotation;
    s.seen = true;
}

float ParticleField::random01() {
    // Xorshift maps zero only to itself, so the state must start non-zero, as the initial seed
    // does.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // Twenty-four bits fit a float exactly, so the largest result is 16777215 / 16777216 and 1 is
    // never returned.
    return float(seed_ & 0xffffff) / float(0x1000000);
}

void ParticleField::emit(const Particle& p) {
    // A full field drops the newcomer and keeps the old particles. The limit is 6000 at scale 1
    // and, through the floor in capacity(), 1500 at scale 0.
    if (particles_.size() < capacity()) particles_.push_back(p);
}

void ParticleField::spawn(const Source& s, Vec3 sourceVelocity) {
    if (particles_.size() >= capacity()) return;
    const ParticleSettings& c = s.config;
    // One random vector serves both the direction and the starting offset, so a particle born to
    // one side also tends to drift to that side.
    Vec3 random{random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1};
    Vec3 dir = (c.direction.normalized() * (1 - c.spread) + random * c.spread).normalized();
    Particle p;
    p.kind = c.kind;
    p.position = s.position + s.rotation * (random * (c.size * 0.3f));
    p.velocity = s.rotation * dir * (c.speed * (0.7f + 0.6f * random01()));
    // Smoke and flames trail behind a moving car; chips fly with what threw them.
    p.velocity += sourceVelocity * (c.kind == Kind::Debris ? 0.6f : 0.2f);
    p.life = c.lifetime * (0.75f + 0.5f * random01());
    p.size = c.size * (0.8f + 0.4f * random01());
    p.gravity = c.gravity;
    p.color = c.color;
    if (c.kind == Kind::Confetti) {
        // Each scrap its own bright hue around the emitter's.
        const float h = random01();
        // Three cosines about a third of a turn apart: h = 0 gives roughly {1, 0.26, 0.26}, a red.
        p.color = {0.5f + 0.5f * std::cos(6.283f * h), 0.5f + 0.5f * std::cos(6.283f * (h + 0.33f)),
                   0.5f + 0.5f * std::cos(6.283f * (h + 0.67f)), 1};
    }
    particles_.push_back(p);
}

void ParticleField::update(float dt) {
    dt = std::clamp(dt, 0.0f, 0.1f);
    for (auto it = sources_.begin(); it != sources_.end();) {
        Source& s = it->second;
        if (!s.seen) {
            // Forgetting the source is what lets the same emitter burst again when it is next fed.
            it = sources_.erase(it);
            continue;
        }
        const Vec3 velocity = dt > 0 ? (s.position - s.lastPosition) / dt : Vec3{};
        if (s.fresh) {
            const int burst = int(std::lround(float(s.config.burst) * scale_));
            for (int i = 0; i < burst; ++i) spawn(s, velocity);
            s.fresh = false;
        }
        const bool moving = velocity.lengthSquared() > 1.0f;
        if (!s.config.whileMoving || moving) {
            // The fraction left over carries to the next frame: a rate of 20 at 60 frames a second
            // adds about 0.33 a frame, so one particle leaves about every third frame.
            s.pending += s.config.rate * scale_ * dt;
            while (s.pending >= 1) {
                spawn(s, velocity);
                s.pending -= 1;
            }
        }
        s.lastPosition = s.position;
        ++it;
    }
    // Particles spawned above take this step too. Velocity changes before position, so gravity
    // already counts in this frame's move.
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= p.gravity * dt;
        if (p.kind == Kind::Smoke || p.kind == Kind::Confetti) p.velocity *= std::max(0.0f, 1 - 1.5f * dt);
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
}

Color ParticleField::look(const Particle& p) {
    // The floor on life avoids dividing by zero.
    const float t = std::clamp(p.age / std::max(p.life, 1e-3f), 0.0f, 1.0f);
    Color c = p.color;
    switch (p.kind) {
        case Kind::Flame: {
            // White-hot at the nozzle, the emitter's colour further out, fading as it cools.
            const float hot = (1 - t) * (1 - t) * 0.7f;
            // At birth hot is 0.7, so a channel of 0.5 shows as 0.85; at half its life hot is
            // 0.175 and half the opacity is left.
            c = {c.r + (1 - c.r) * hot, c.g + (1 - c.g) * hot, c.b + (1 - c.b) * hot, -(1 - t) * c.a};
            break;
        }
        case Kind::Smoke: c.a *= 0.6f * (1 - t); break;
        // The sine flickers about six times a second between 0.2 and 1 of the fading strength; the
        // emitter's own opacity is not used.
        case Kind::Sparkle: c.a = -(1 - t) * (0.6f + 0.4f * std::sin(p.age * 40)); break;
        case Kind::Confetti:
        // Opaque for 80% of its life, then a straight fade: t = 0.9 gives half.
        case Kind::Debris: c.a *= t > 0.8f ? (1 - t) * 5 : 1; break;
    }
    return c;
}

float ParticleField::sizeNow(const Particle& p) {
    const float t = std::clamp(p.age / std::max(p.life, 1e-3f), 0.0f, 1.0f);
    switch (p.kind) {
        case Kind::Flame: return p.size * (1 - 0.6f * t);
        case Kind::Smoke: return p.size * (1 + 2.0f * t);
        default: return p.size;
    }
}

// ---------------------------------------------------------------- GL

void ParticleBatch::init() {
    program_ = linkProgram(shaders::kParticleVertex, shaders::kParticleFragment, "particle");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenBuffers(1, &corners_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &instances_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glEnableVertexAttribArray(1);
    // The stride of 12 floats and the offsets 0, 4 and 8 must match the order in which draw()
    // packs a particle. A divisor of 1 moves these attributes on once per instance, while
    // attribute 0 steps through the four corners.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 12 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 12 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 12 * sizeof(float), reinterpret_cast<void*>(8 * sizeof(float)));
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);
}

void ParticleBatch::release() {
    glDeleteBuffers(1, &corners_);
    glDeleteBuffers(1, &instances_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

int ParticleBatch::draw(const Mat4& viewProj, Quat cameraRotation, const SkyLook&, const SkyMaterial&) {
    const auto& list = field_.particles();
    if (list.empty()) return 0;
    std::vector<float> data;
    data.reserve(list.size() * 12);
    for (const Particle& p : list) {
        const Color c = ParticleField::look(p);
        const Vec3 tail = p.velocity * p.stretch;
        data.insert(data.end(), {p.position.x, p.position.y, p.position.z, ParticleField::sizeNow(p), c.r, c.g, c.b, c.a,
                                 tail.x, tail.y, tail.z, 0});
    }
    glEnable(GL_BLEND);
    // The source colour is added unscaled, so one draw can mix fragments that cover what is behind
    // them with fragments of alpha 0 that only add light.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // Particles are still hidden by solid things but do not cut holes in one another, as the list
    // is not sorted by depth. Depth writes and culling are still off on return.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "uViewProj"), 1, GL_FALSE, viewProj.data());
    const Vec3 right = cameraRotation * Vec3::right(), up = cameraRotation * Vec3::up();
    glUniform3f(glGetUniformLocation(program_, "uCamRight"), right.x, right.y, right.z);
    glUniform3f(glGetUniformLocation(program_, "uCamUp"), up.x, up.y, up.z);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(list.size()));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return int(list.size());
}

}  // namespace sc::gl
