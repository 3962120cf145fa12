#pragma once
#include <cstddef>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/ref.hpp"

namespace sc {
class CarController;
class RigidBody;
}  // namespace sc

namespace game {

// A point of a level's route: where to drive and how fast to be going on arrival.
struct RoutePoint {
    sc::Vec3 position;       // world, on the road surface
    float speed = 20;        // m/s wanted when the car reaches this point
    bool airborne = false;   // the way to this point is a flight over a gap
};

// Drives a car along a route through its CarController's pedals and wheel only, the way a
// player would: throttle up to the speed the route asks for, steer at a point a little
// way ahead on the route, brake early enough to arrive at slower points (bends, the stop
// after the finish) at their speed. Over a gap it holds the wheel straight and never
// brakes (braking off the ground pulls the car down). Past the last point it brakes to a
// stop and holds there. The opponents of the versus race use it; so does the autopilot.
class RouteDriver : public sc::Behaviour {
public:
    std::vector<RoutePoint> waypoints;
    // The controller it drives; empty: the one on its own object, found when it becomes active.
    sc::Ref<sc::CarController> car;
    // Every waypoint speed is multiplied by this (an opponent's pace).
    float speedFactor = 1;
    // Deceleration it plans its braking with, m/s².
    float plannedDeceleration = 5;
    // The steering aims at the route this far ahead of the car: at least minLookAhead,
    // more at speed (lookAheadTime seconds of travel).
    float minLookAhead = 7;
    float lookAheadTime = 0.55f;

    // Index of the waypoint it is driving towards; waypoints.size() once past the last.
    size_t nextWaypoint() const { return next_; }
    bool finished() const { return !waypoints.empty() && next_ >= waypoints.size(); }
    // Starts the route again from the waypoint nearest ahead of the car (after the car was
    // put back somewhere).
    void rejoin();

protected:
    void onEnabled() override;
    void onPhysicsTick() override;

private:
    void advance(sc::Vec3 position);
    sc::Vec3 aimPoint(sc::Vec3 position, float lookAhead) const;
    float wantedSpeed(sc::Vec3 position) const;
    size_t next_ = 0;
};

}  // namespace game
