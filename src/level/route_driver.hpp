#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/ref.hpp"
#include "platform/ui.hpp"

namespace sc {
class CarController;
class Input;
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
// stop and holds there. The opponents of the versus race use it as it is.
//
// As the player's autopilot it is also given the player's other controls: the nitro
// control, held on straight road while the car is well below the speed it wants; the reset
// button, pressed (only when a player could press it) when the car has made no progress
// for a while, has fallen below the road or lies on its roof; and the start signal, the
// rival held on the grid, which it waits for like a player watching the lights.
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

    // ---- the player's controls (the autopilot); an opponent leaves them unset.
    // Key the nitro control holds down while touched; -1: no nitro.
    int nitroKey = -1;
    // It holds the nitro while the car is at least nitroFrom m/s below the planned speed and
    // lets go nitroUntil m/s below it, on road that runs straight (no more than
    // straightDegrees of bend) for straightAhead metres, and never within jumpClearance
    // metres of a jump's lip.
    float nitroFrom = 3;
    float nitroUntil = 1;
    float straightAhead = 40;
    float straightDegrees = 8;
    float jumpClearance = 12;
    // The reset button (it puts the car back on the last checkpoint); empty: it never resets.
    sc::Ref<sc::Button> resetButton;
    // Pressed after stuckSeconds of game time without progressMetres of progress along the
    // route, after fallenSeconds more than fallenDepth metres below the road, or after
    // upsideDownSeconds with the car's roof pointing no higher than sideways.
    float stuckSeconds = 4;
    float progressMetres = 1;
    float fallenDepth = 3;
    float fallenSeconds = 0.5f;
    float upsideDownSeconds = 1.5f;
    // While this body is held kinematic the race has not started: stand still on the brake.
    sc::Ref<sc::RigidBody> startSignal;

    // Index of the waypoint it is driving towards; waypoints.size() once past the last.
    size_t nextWaypoint() const { return next_; }
    bool finished() const { return !waypoints.empty() && next_ >= waypoints.size(); }
    // Metres along the route to the car's place on its current leg.
    float progress() const;
    // Whether it holds the nitro control down now.
    bool nitroHeld() const { return nitroHeld_; }
    // Times it pressed the reset button since it was enabled.
    int resets() const { return resets_; }
    // Starts the route again from the waypoint nearest ahead of the car (after the car was
    // put back somewhere).
    void rejoin();

protected:
    void onEnabled() override;
    void onDisabled() override;
    void onPhysicsTick() override;

private:
    void advance(sc::Vec3 position);
    sc::Vec3 aimPoint(sc::Vec3 position, float lookAhead) const;
    float wantedSpeed(sc::Vec3 position) const;
    bool straightRoadAhead(sc::Vec3 position) const;
    float roadHeight(sc::Vec3 position) const;
    void setNitro(bool on);
    // Pedals off, the brake at `brake`, the wheel straight.
    void holdStill(sc::CarController& c, float brake);
    // While the car may not be driven, the brake to hold: none when it is held kinematic,
    // full when the finish pulled the handbrake or the start lights have not gone yet.
    // Empty when it may drive.
    std::optional<float> waitingBrake(const sc::CarController& c) const;
    // Pure pursuit of a point on the route ahead.
    void steerAlongRoute(sc::CarController& c, sc::Vec3 position, float speed);
    // Throttle or brake towards the planned speed; returns how far below it the car is.
    float holdPlannedSpeed(sc::CarController& c, sc::Vec3 position, float speed);
    // True when it pressed the reset button this tick.
    bool resetWhenInTrouble(sc::Vec3 position);
    void restartWatch();
    void restartProgress();
    const std::vector<float>& along() const;

    size_t next_ = 0;
    // The engine's input, kept from enabling: the key must be let go even when the car goes
    // with the whole engine, whose services are no longer reachable through engine() then.
    sc::Input* input_ = nullptr;
    bool nitroHeld_ = false;
    int resets_ = 0;
    float bestProgress_ = 0;
    double progressSince_ = 0;  // game time of the last progress
    float fallenFor_ = 0, upsideDownFor_ = 0;
    // Metres along the route to each waypoint, rebuilt when the route changes size.
    mutable std::vector<float> along_;
};

}  // namespace game
