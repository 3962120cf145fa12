#include "backends/gl/car_effects.hpp"

#include <algorithm>
#include <cmath>

namespace sc::gl {

namespace {

using Kind = ParticleEmitter::Kind;

constexpr float kSlideSpeed = 3.5f;       // m/s sideways: the tyres are sliding
constexpr float kHandbrakeSpeed = 4;      // m/s: a handbrake turn smokes above it
constexpr float kLockedBrakeSpeed = 12;   // m/s: a hard stop smokes above it
constexpr float kMarkStep = 0.35f;        // m of travel per stretch of skid mark
constexpr float kHardLanding = 4;         // m/s falling: a landing shakes above it
constexpr float kHit = 300;               // m/s² lost at once (some 30 g): a hit that throws sparks
constexpr float kStreakSpeed = 30;        // m/s: the air starts to streak past
constexpr float kFastestCar = 80;         // m/s: no car moves faster between two frames

Vec3 jitter(ParticleField& f, float r) { return {(f.random01() * 2 - 1) * r, (f.random01() * 2 - 1) * r, (f.random01() * 2 - 1) * r}; }

Particle bit(Kind kind, Vec3 at, Vec3 velocity, float life, float size, Color color, float gravity = 0) {
    Particle p;
    p.kind = kind;
    p.position = at;
    p.velocity = velocity;
    p.life = life;
    p.size = size;
    p.color = color;
    p.gravity = gravity;
    return p;
}

// Whole bits due after `due` grows by rate × dt, scaled by the field's share.
int due(float& pending, float rate, float dt, const ParticleField& f) {
    pending += rate * f.scale() * dt;
    const int n = int(pending);
    pending -= float(n);
    return n;
}

}  // namespace

void CarEffects::observe(const CarSample& car) {
    Track& t = tracks_[car.id];
    t.now = car;
    t.seen = true;
}

void CarEffects::clear() {
    tracks_.clear();
    skids_.clear();
    shake_ = 0;
}

void CarEffects::update(float dt, ParticleField& field, Vec3 eye, Vec3 forward) {
    for (SkidMark& m : skids_) m.age += dt;
    skids_.erase(std::remove_if(skids_.begin(), skids_.end(), [](const SkidMark& m) { return m.age >= kSkidSeconds; }),
                 skids_.end());
    shake_ *= std::exp(-6 * dt);
    if (shake_ < 0.01f) shake_ = 0;
    if (dt <= 0) return;  // a pause: everything stands still

    const Track* fastest = nullptr;
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        Track& t = it->second;
        if (!t.seen) {
            it = tracks_.erase(it);
            continue;
        }
        t.seen = false;
        effectsOf(t, dt, field);
        // The streaks are for the car the camera is with.
        if ((t.now.position - eye).length() < 25 && (!fastest || std::fabs(t.now.speed) > std::fabs(fastest->now.speed)))
            fastest = &t;
        ++it;
    }
    if (fastest && streaksOn_) streaks(*fastest, dt, field, eye, forward);
}

void CarEffects::effectsOf(Track& t, float dt, ParticleField& field) {
    const CarSample& c = t.now;
    const Vec3 before = t.velocity;
    // A car that jumped (a reset, a teleport, its first frame) starts afresh. Drawn frames
    // may be several game frames apart (a slow display, the automation's pictures).
    const bool jumped = (c.position - t.lastPosition).length() > 3 + kFastestCar * dt;
    if (t.fresh || jumped) {
        t.velocity = {};
        t.lastPosition = c.position;
        t.fresh = false;
        t.sliding = false;
        t.settled = false;
        return;
    }
    t.velocity = (c.position - t.lastPosition) / dt;
    // The first velocity after a fresh start compares with nothing: no hit to find yet.
    const bool settled = t.settled;
    t.settled = true;
    t.lastPosition = c.position;
    const Vec3 right = c.rotation * Vec3::right(), up = c.rotation * Vec3::up(), back = c.rotation * (-Vec3::forward());
    const bool grounded = c.wheelsOnGround >= 2;

    // Landing: airborne long enough and coming down fast.
    if (!grounded) {
        t.airborne += dt;
        t.fallSpeed = std::max(t.fallSpeed, -t.velocity.y);
    } else {
        if (t.airborne > 0.35f && t.fallSpeed > kHardLanding) {
            const float hardness = std::clamp((t.fallSpeed - kHardLanding) / 10.0f, 0.15f, 1.0f);
            shake_ = std::max(shake_, hardness);
            const int n = int(std::lround(28 * field.scale()));
            for (int i = 0; i < n; ++i) {
                // A little above the road, so the road does not cut the puffs in half.
                const Vec3 at = c.contacts[size_t(i % 4)] + Vec3{0, 0.7f, 0};
                Vec3 out = at - c.position;
                out.y = 0;
                const Vec3 v = out.normalized() * (2.5f + 2 * field.random01()) + Vec3{0, 1.4f, 0} + jitter(field, 0.6f);
                field.emit(bit(Kind::Smoke, at + jitter(field, 0.2f), v, 0.9f + 0.4f * field.random01(), 0.6f,
                               {0.82f, 0.78f, 0.7f, 0.75f}, -0.2f));
            }
        }
        t.airborne = 0;
        t.fallSpeed = 0;
    }

    // A hard hit: speed lost at once, sideways or forwards, that no landing explains (a
    // sharp turn swings the velocity round far more gently).
    const Vec3 change = t.velocity - before;
    const float lost = std::hypot(change.x, change.z);
    const bool upsideDown = up.y < 0.3f && t.velocity.length() > 3;
    if ((settled && lost > 4 && lost > kHit * dt) || upsideDown) {
        const int n = upsideDown ? due(t.shimmerDue, 60, dt, field) : int(std::lround(24 * field.scale()));
        const Vec3 at = upsideDown ? c.position + up * 0.6f : c.position - change.normalized() * 1.5f;
        for (int i = 0; i < n; ++i) {
            Particle p = bit(Kind::Sparkle, at + jitter(field, 0.4f), jitter(field, 6) + Vec3{0, 3, 0} + t.velocity * 0.3f,
                             0.3f + 0.3f * field.random01(), 0.07f, {1.0f, 0.7f, 0.25f, 1}, 9.81f);
            p.stretch = 0.04f;
            field.emit(p);
        }
    }

    // Tyres sliding: sideways, under the handbrake, or locked by a hard stop.
    const float sideways = std::fabs(dot(t.velocity, right));
    const float speed = std::fabs(c.speed);
    const bool sliding = grounded && (sideways > kSlideSpeed || (c.handbrake && speed > kHandbrakeSpeed) ||
                                      (c.braking && speed > kLockedBrakeSpeed));
    if (sliding) {
        const int n = due(t.smokeDue, 30 + 2 * sideways, dt, field);
        for (int i = 0; i < n; ++i) {
            const Vec3 at = c.contacts[2 + size_t(i % 2)] + Vec3{0, 0.5f, 0};
            field.emit(bit(Kind::Smoke, at + jitter(field, 0.15f), back * 1.5f + Vec3{0, 0.6f, 0} + jitter(field, 0.5f),
                           1.0f + 0.6f * field.random01(), 0.45f, {0.88f, 0.88f, 0.9f, 0.6f}, -0.4f));
        }
        for (size_t w = 0; w < 2; ++w) {
            const Vec3 at = c.contacts[2 + w] + Vec3{0, 0.03f, 0};
            if (!t.sliding) {
                t.markFrom[w] = at;
            } else if ((at - t.markFrom[w]).length() >= kMarkStep) {
                if (skids_.size() >= kMaxSkidMarks) skids_.erase(skids_.begin());
                skids_.push_back({t.markFrom[w], at, 0});
                t.markFrom[w] = at;
            }
        }
    }
    t.sliding = sliding;

    // Dust when the wheels run on the land beside the road.
    if (grounded && !c.onRoad && speed > 3) {
        const int n = due(t.dustDue, 10 + speed, dt, field);
        for (int i = 0; i < n; ++i) {
            const Vec3 at = c.contacts[2 + size_t(i % 2)] + Vec3{0, 0.4f, 0};
            field.emit(bit(Kind::Smoke, at + jitter(field, 0.2f), back * 2 + Vec3{0, 1.2f, 0} + jitter(field, 0.8f),
                           1.2f + 0.5f * field.random01(), 0.6f, {0.78f, 0.68f, 0.52f, 0.7f}, -0.1f));
        }
    }

    // Heat shimmer behind the nitro's flame: faint, quick, rising.
    if (c.nitro) {
        const int n = due(t.shimmerDue, 40, dt, field);
        const float rear = 0.5f * (c.contacts[2] - c.contacts[0]).length() + 1.2f;
        for (int i = 0; i < n; ++i) {
            const Vec3 at = c.position + back * (rear + field.random01()) + jitter(field, 0.25f);
            field.emit(bit(Kind::Smoke, at, back * 3 + Vec3{0, 1.5f, 0}, 0.35f, 0.35f, {1, 1, 1, 0.12f}, -1));
        }
    }
}

// Thin lines of air flying past the camera once the car is fast: a few at the edges of
// the view, none in the middle where the road ahead is.
void CarEffects::streaks(const Track& car, float dt, ParticleField& field, Vec3 eye, Vec3 forward) {
    const float speed = std::fabs(car.now.speed);
    if (speed < kStreakSpeed) return;
    const int n = due(streakDue_, (speed - kStreakSpeed) * 6, dt, field);
    const Vec3 right = cross(Vec3::up(), forward).normalized();
    for (int i = 0; i < n; ++i) {
        const float side = field.random01() < 0.5f ? -1.0f : 1.0f;
        const Vec3 at = eye + forward * (6 + 18 * field.random01()) + right * (side * (3 + 4 * field.random01())) +
                        Vec3{0, -1 + 4 * field.random01(), 0};
        Particle p = bit(Kind::Sparkle, at, forward * -6.0f, 0.35f, 0.035f, {0.55f, 0.6f, 0.65f, 1});
        p.stretch = 0.25f;
        field.emit(p);
    }
}

}  // namespace sc::gl
