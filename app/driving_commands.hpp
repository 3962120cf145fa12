#pragma once
#include "engine/automation_commands.hpp"
#include "platform/behaviour.hpp"
#include "host/game_host.hpp"

namespace sc {
class Object;
}

namespace app {

// The pedals and the wheel the automation interface holds on the player's car: written to
// its CarController on every physics tick, after the keyboard's (so they win over held
// keys), until the component is disabled. Stands aside while the car's autopilot drives.
// The handbrake is only released when it was pulled here: the finish pulls it too.
class HeldPedals : public sc::Behaviour {
public:
    float throttle = 0;   // -1 .. 1
    float brake = 0;      // 0 .. 1
    float handbrake = 0;  // 0 .. 1
    float steer = 0;      // -1 (full left) .. 1 (full right)

protected:
    void onPhysicsTick() override;
    void onDisabled() override;

private:
    bool pulledHandbrake_ = false;
};

// The player's car of the running level (arena or timed), or null when no level runs.
sc::Object* playerCar();

// Adds the driving commands to `commands`: "drive" (hold the player car's throttle, brake,
// handbrake and steering), "autopilot" (hand the car to the level's route driver and back)
// and "teleport" (put an object, with its rigid body, at a world pose). The protocol is in
// docs/automation.md. The host must outlive the commands.
void addDrivingCommands(sc::AutomationCommands& commands, game::GameHost& host);

}  // namespace app
