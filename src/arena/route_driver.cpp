#include "arena/route_driver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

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

}  // namespace

void RouteDriver::onEnabled() {
    if (!car) car = get<sc::CarController>();
    next_ = 0;
}

void RouteDriver::rejoin() {
    sc::CarController* c = car.get();
    if (!c || waypoints.empty()) {
        next_ = 0;
        return;
    }
    sc::Vec3 p = c->object().position();
    if (waypoints.size() == 1) {
        next_ = 0;
        return;
    }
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
    float along = distance(position, waypoints[next_].position);
    for (size_t j = next_; j < waypoints.size() && along < kPlanDistance; ++j) {
        float v = waypoints[j].speed * speedFactor;
        limit = std::min(limit, std::sqrt(v * v + 2 * plannedDeceleration * along));
        if (j + 1 < waypoints.size()) along += distance(waypoints[j].position, waypoints[j + 1].position);
    }
    return limit;
}

void RouteDriver::onPhysicsTick() {
    sc::CarController* c = car.get();
    if (!c || waypoints.empty()) return;
    sc::Object& body = c->object();
    if (auto* rb = body.get<sc::RigidBody>(); rb && rb->isKinematic()) {
        // Held on the grid: nothing to drive yet.
        c->throttleInput = 0;
        c->brakeInput = 0;
        c->steerInput = 0;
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
        c->throttleInput = 0;
        c->brakeInput = 1;
        c->steerInput = 0;
        return;
    }

    float speed = c->speed();
    if (waypoints[next_].airborne) {
        // In flight: wheel straight, a little throttle for the landing, never the brake.
        c->throttleInput = 0.3f;
        c->brakeInput = 0;
        c->steerInput = 0;
        return;
    }

    // Steering: pure pursuit of a point on the route ahead.
    float lookAhead = std::max(minLookAhead, std::fabs(speed) * lookAheadTime);
    sc::Vec3 toAim = flat(aimPoint(position, lookAhead) - position);
    sc::Vec3 fwd = flat(body.forward()).normalized();
    sc::Vec3 right{fwd.z, 0, -fwd.x};
    float ahead = dot(toAim, fwd), side = dot(toAim, right);
    float alpha = std::atan2(side, ahead);
    float dist = std::max(toAim.length(), 1.0f);
    float wheelbase = c->tuning().size.z * 0.6f;
    float wheelAngle = std::atan(2 * wheelbase * std::sin(alpha) / dist) * sc::kRadToDeg;
    float maxSteer = std::max(c->tuning().maxSteerDegrees, 1.0f);
    c->steerInput = std::clamp(wheelAngle / maxSteer, -1.0f, 1.0f);

    // Pedals: hold the planned speed.
    float err = wantedSpeed(position) - speed;
    if (speed < 0 && err > 0) {
        c->throttleInput = 1;
        c->brakeInput = 0;
    } else if (err < -0.5f) {
        // The plan brakes gentler than a car can, so a firm pedal keeps it on the plan.
        c->throttleInput = 0;
        c->brakeInput = std::clamp(-err * 0.4f, 0.1f, 1.0f);
    } else {
        c->throttleInput = std::clamp(0.3f + 0.3f * err, 0.0f, 1.0f);
        c->brakeInput = 0;
    }
}

}  // namespace game
