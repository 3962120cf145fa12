#include "level/route_driver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/vehicle.hpp"

namespace game {

namespace {

sc::Vec3 flat(sc::Vec3 v) { return {v.x, 0, v.z}; }

// Closest point to `p` on the segment a-b, as a fraction of the way from a to b.
float closestFraction(sc::Vec3 p, sc::Vec3 a, sc::Vec3 b) {
    sc::Vec3 ab = b - a;
    float len2 = ab.lengthSquared();
    if (len2 < 1e-8f) return 0;
    return std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f);
}

// A waypoint counts as reached within this many metres, even when the car is off the line.
constexpr float kReachRadius = 2.5f;
// Further than this from its current leg, metres, the driver finds its place on the route anew.
constexpr float kRejoinDistance = 15;
// The speed plan looks this far down the route, metres.
constexpr float kPlanDistance = 250;
// The car's up axis at or below this height counts as lying on its side or roof.
constexpr float kUprightLimit = 0.3f;
// The nitro pushes whichever way the car points: only with the car on its wheels, on the
// road (its origin rides about 0.75 m above the surface; this far below it, it is falling).
constexpr float kBoostUpright = 0.8f;
constexpr float kOffTheRoad = 1.5f;

}  // namespace

void RouteDriver::onEnabled() {
    if (!car) car = get<sc::CarController>();
    input_ = &engine().input();
    next_ = 0;
    resets_ = 0;
    along_.clear();
    restartWatch();
}

void RouteDriver::onDisabled() {
    // The key belongs to the whole game: leaving it held would boost whoever drives next.
    setNitro(false);
}

const std::vector<float>& RouteDriver::along() const {
    if (along_.size() != waypoints.size()) {
        along_.assign(waypoints.size(), 0);
        for (size_t i = 1; i < waypoints.size(); ++i)
            along_[i] = along_[i - 1] + distance(waypoints[i - 1].position, waypoints[i].position);
    }
    return along_;
}

float RouteDriver::progress() const {
    if (waypoints.empty()) return 0;
    const auto& at = along();
    if (next_ >= waypoints.size()) return at.back();
    if (next_ == 0) return 0;
    const sc::CarController* c = car.get();
    if (!c) return at[next_ - 1];
    sc::Vec3 a = waypoints[next_ - 1].position, b = waypoints[next_].position;
    return at[next_ - 1] + closestFraction(c->object().position(), a, b) * distance(a, b);
}

void RouteDriver::restartWatch() {
    restartProgress();
    fallenFor_ = 0;
    upsideDownFor_ = 0;
}

void RouteDriver::restartProgress() {
    bestProgress_ = progress();
    progressSince_ = time().time();
}

void RouteDriver::rejoin() {
    along_.clear();
    sc::CarController* c = car.get();
    if (!c || waypoints.size() < 2) {
        next_ = 0;
        restartProgress();
        return;
    }
    sc::Vec3 p = c->object().position();
    float best = std::numeric_limits<float>::max();
    size_t bestEnd = 1;
    for (size_t i = 1; i < waypoints.size(); ++i) {
        sc::Vec3 a = waypoints[i - 1].position, b = waypoints[i].position;
        float t = closestFraction(p, a, b);
        float d = distance(p, lerp(a, b, t));
        if (d < best) {
            best = d;
            bestEnd = i;
        }
    }
    next_ = bestEnd;
    advance(p);
    // Progress counts from the new place; a fall or a roll goes on being watched.
    restartProgress();
}

void RouteDriver::advance(sc::Vec3 position) {
    while (next_ < waypoints.size()) {
        sc::Vec3 wp = waypoints[next_].position;
        if (distance(flat(position), flat(wp)) < kReachRadius) {
            ++next_;
            continue;
        }
        if (next_ > 0) {
            sc::Vec3 seg = flat(wp - waypoints[next_ - 1].position);
            if (seg.lengthSquared() > 1e-6f && dot(flat(position - wp), seg) >= 0) {
                ++next_;
                continue;
            }
        }
        break;
    }
}

sc::Vec3 RouteDriver::aimPoint(sc::Vec3 position, float lookAhead) const {
    sc::Vec3 from = position;
    if (next_ > 0) {
        sc::Vec3 a = waypoints[next_ - 1].position, b = waypoints[next_].position;
        from = lerp(a, b, closestFraction(position, a, b));
    }
    float remaining = lookAhead;
    for (size_t j = next_; j < waypoints.size(); ++j) {
        float d = distance(from, waypoints[j].position);
        if (d >= remaining && d > 1e-4f) return from + (waypoints[j].position - from) * (remaining / d);
        remaining -= d;
        from = waypoints[j].position;
    }
    // Beyond the end: straight on along the last leg.
    if (waypoints.size() >= 2) {
        sc::Vec3 dir = (waypoints.back().position - waypoints[waypoints.size() - 2].position).normalized();
        return from + dir * remaining;
    }
    return from;
}

float RouteDriver::wantedSpeed(sc::Vec3 position) const {
    // Between two points the faster one's speed is the cap: speeding up towards a faster
    // point, or slowing down in time for a slower one (below).
    float cap = waypoints[next_].speed;
    if (next_ > 0) cap = std::max(cap, waypoints[next_ - 1].speed);
    float limit = cap * speedFactor;
    float ahead = distance(position, waypoints[next_].position);
    for (size_t j = next_; j < waypoints.size() && ahead < kPlanDistance; ++j) {
        float v = waypoints[j].speed * speedFactor;
        limit = std::min(limit, std::sqrt(v * v + 2 * plannedDeceleration * ahead));
        if (j + 1 < waypoints.size()) ahead += distance(waypoints[j].position, waypoints[j + 1].position);
    }
    return limit;
}

bool RouteDriver::straightRoadAhead(sc::Vec3 position) const {
    if (next_ == 0 || next_ >= waypoints.size()) return false;
    const sc::Vec3 heading = flat(waypoints[next_].position - waypoints[next_ - 1].position).normalized();
    const float minCos = std::cos(straightDegrees * sc::kDegToRad);
    float ahead = distance(flat(position), flat(waypoints[next_].position));
    for (size_t j = next_; j + 1 < waypoints.size(); ++j) {
        // A lip close ahead (the next leg is a flight): the key must be up before the car
        // leaves the ground, or the boost goes on in the air and carries it past the deck.
        if (waypoints[j + 1].airborne && ahead < jumpClearance) return false;
        if (ahead >= std::max(straightAhead, jumpClearance)) break;
        sc::Vec3 leg = flat(waypoints[j + 1].position - waypoints[j].position);
        float len = leg.length();
        if (len > 1e-3f && ahead < straightAhead && dot(leg * (1 / len), heading) < minCos) return false;
        ahead += len;
    }
    return true;
}

float RouteDriver::roadHeight(sc::Vec3 position) const {
    sc::Vec3 a = waypoints[next_ - 1].position, b = waypoints[next_].position;
    return lerp(a, b, closestFraction(position, a, b)).y;
}

void RouteDriver::setNitro(bool on) {
    if (on == nitroHeld_ || nitroKey < 0 || !input_) return;
    // Held like the on-screen control under a finger: down until let go.
    if (on)
        input_->press(nitroKey);
    else
        input_->release(nitroKey);
    nitroHeld_ = on;
}

bool RouteDriver::resetWhenInTrouble(sc::Vec3 position) {
    sc::Button* reset = resetButton.get();
    if (!reset || finished()) return false;
    const float dt = time().deltaTime();
    const double now = time().time();

    const float p = progress();
    if (p >= bestProgress_ + progressMetres) {
        bestProgress_ = p;
        progressSince_ = now;
    }
    const bool stuck = now - progressSince_ >= stuckSeconds;

    const bool flying = next_ < waypoints.size() && waypoints[next_].airborne;
    const bool below = next_ > 0 && !flying && position.y < roadHeight(position) - fallenDepth;
    fallenFor_ = below ? fallenFor_ + dt : 0;
    const sc::CarController* c = car.get();
    // Wheels in the air pointing at the sky: a raycast car never rights itself, even while
    // it still slides along.
    const bool onItsSide = c && c->object().up().y <= kUprightLimit;
    upsideDownFor_ = onItsSide ? upsideDownFor_ + dt : 0;

    if (!stuck && fallenFor_ < fallenSeconds && upsideDownFor_ < upsideDownSeconds) return false;
    // Only a press a player could make: not while a panel covers the button or it is hidden.
    if (!reset->whyNotClickable().empty()) {
        restartWatch();
        return false;
    }
    setNitro(false);
    reset->click();
    ++resets_;
    rejoin();
    restartWatch();
    return true;
}

void RouteDriver::holdStill(sc::CarController& c, float brake) {
    setNitro(false);
    c.throttleInput = 0;
    c.brakeInput = brake;
    c.steerInput = 0;
}

std::optional<float> RouteDriver::waitingBrake(const sc::CarController& c) const {
    // Held on the grid (or frozen at a finish): nothing to drive.
    if (auto* rb = c.object().get<sc::RigidBody>(); rb && rb->isKinematic()) return 0.0f;
    // It never pulls the handbrake itself: the finish did, and the run is over.
    if (c.handbrakeInput > 0) return 1.0f;
    // The rival still waits for its lights: so does a fair player.
    if (const sc::RigidBody* signal = startSignal.get(); signal && signal->isKinematic()) return 1.0f;
    return std::nullopt;
}

void RouteDriver::steerAlongRoute(sc::CarController& c, sc::Vec3 position, float speed) {
    sc::Object& body = c.object();
    float lookAhead = std::max(minLookAhead, std::fabs(speed) * lookAheadTime);
    sc::Vec3 toAim = flat(aimPoint(position, lookAhead) - position);
    sc::Vec3 fwd = flat(body.forward()).normalized();
    sc::Vec3 right{fwd.z, 0, -fwd.x};
    float ahead = dot(toAim, fwd), side = dot(toAim, right);
    float alpha = std::atan2(side, ahead);
    float dist = std::max(toAim.length(), 1.0f);
    float wheelbase = c.tuning().size.z * 0.6f;
    float wheelAngle = std::atan(2 * wheelbase * std::sin(alpha) / dist) * sc::kRadToDeg;
    float maxSteer = std::max(c.tuning().maxSteerDegrees, 1.0f);
    c.steerInput = std::clamp(wheelAngle / maxSteer, -1.0f, 1.0f);
}

float RouteDriver::holdPlannedSpeed(sc::CarController& c, sc::Vec3 position, float speed) {
    float err = wantedSpeed(position) - speed;
    if (speed < 0 && err > 0) {
        c.throttleInput = 1;
        c.brakeInput = 0;
    } else if (err < -0.5f) {
        // The plan brakes gentler than a car can, so a firm pedal keeps it on the plan.
        c.throttleInput = 0;
        c.brakeInput = std::clamp(-err * 0.4f, 0.1f, 1.0f);
    } else {
        c.throttleInput = std::clamp(0.3f + 0.3f * err, 0.0f, 1.0f);
        c.brakeInput = 0;
    }
    return err;
}

void RouteDriver::onPhysicsTick() {
    sc::CarController* c = car.get();
    if (!c || waypoints.empty()) return;
    sc::Object& body = c->object();
    if (const std::optional<float> brake = waitingBrake(*c)) {
        holdStill(*c, *brake);
        restartWatch();
        return;
    }
    sc::Vec3 position = body.position();
    advance(position);
    if (next_ > 0 && next_ < waypoints.size()) {
        // Far off the leg it was on: the car was put somewhere else (a reset to a
        // checkpoint); pick the route up again from there.
        sc::Vec3 a = waypoints[next_ - 1].position, b = waypoints[next_].position;
        if (distance(position, lerp(a, b, closestFraction(position, a, b))) > kRejoinDistance) rejoin();
    }
    if (finished()) {
        holdStill(*c, 1);
        return;
    }
    if (resetWhenInTrouble(position)) {
        holdStill(*c, 0);
        return;
    }

    float speed = c->speed();
    if (waypoints[next_].airborne) {
        // In flight: wheel straight, a little throttle for the landing, never the brake.
        setNitro(false);
        c->throttleInput = 0.3f;
        c->brakeInput = 0;
        c->steerInput = 0;
        return;
    }
    steerAlongRoute(*c, position, speed);
    const float err = holdPlannedSpeed(*c, position, speed);

    // Nitro: a long way below the planned speed on straight road; let go close to it.
    const bool boost = nitroHeld_ ? err > nitroUntil : err >= nitroFrom;
    const bool onTheRoad = next_ == 0 || position.y >= roadHeight(position) - kOffTheRoad;
    setNitro(boost && c->brakeInput == 0 && onTheRoad && body.up().y >= kBoostUpright && straightRoadAhead(position));
}

}  // namespace game
