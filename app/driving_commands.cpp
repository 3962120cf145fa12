/*
 * Lets an automation client drive the player's car, hand it to the route driver, or place an
 * object anywhere. The commands find the car through playerCar and act on its components. `drive`
 * stores the wanted pedals in a HeldPedals component, which writes them into the CarController at
 * every physics tick while it is enabled. HeldPedals and RouteDriver both want the controller, so
 * only one may steer: `drive` is refused while the autopilot is on, and switching the autopilot on
 * disables the held pedals. Requests are read and checked before the car is changed.
 */
#include "driving_commands.hpp"

#include <string>

#include "arena/game_manager.hpp"
#include "level/route_driver.hpp"
#include "editor/test_drive.hpp"
#include "timed/game_manager_script.hpp"
#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/physics.hpp"
#include "platform/vehicle.hpp"
#include "request_fields.hpp"
#include "scenes/arena_scene.hpp"

namespace app {

namespace {

using sc::AutomationError;
using sc::Json;
using namespace fields;

// Far enough for any level, near enough that a typo does not throw a car out of float range.
constexpr double kMaxCoordinate = 1e5;
constexpr double kMaxSpeed = 1000;

// Turns a missing car into an error for the client, so the commands can work with a reference.
sc::Object& requirePlayerCar() {
    sc::Object* car = playerCar();
    if (!car) throw AutomationError("no level is running (load a mode scene or GamePlay and let it start)");
    return *car;
}

game::RouteDriver* autopilotOf(sc::Object& car) { return car.get<game::RouteDriver>(); }

// A driver that was switched off may still be on the car, so its presence alone does not mean it
// is driving.
bool autopilotOn(sc::Object& car) {
    const game::RouteDriver* driver = autopilotOf(car);
    return driver && driver->enabled();
}

// The pedal, speed and gear fields appear only when the car has a controller, and the velocity
// only when it has a rigid body; a client must not count on them.
Json carState(sc::Object& car) {
    const sc::CarController* c = car.get<sc::CarController>();
    const HeldPedals* held = car.get<HeldPedals>();
    const sc::RigidBody* body = car.get<sc::RigidBody>();
    Json j = {{"car", car.path()},
              {"held", held && held->enabled()},
              {"autopilot", autopilotOn(car)},
              {"position", vec(car.position())},
              {"rotation", vec(car.eulerAngles())}};
    if (c) {
        j["throttle"] = num(c->throttleInput);
        j["brake"] = num(c->brakeInput);
        j["handbrake"] = num(c->handbrakeInput);
        j["steer"] = num(c->steerInput);
        j["speed"] = num(c->speed());
        j["gear"] = c->currentGear();
    }
    if (body) j["velocity"] = vec(body->velocity());
    return j;
}

Json autopilotState(sc::Object& car) {
    const game::RouteDriver* driver = autopilotOf(car);
    Json j = {{"car", car.path()}, {"on", autopilotOn(car)}};
    if (driver) {
        j["waypoints"] = driver->waypoints.size();
        j["nextWaypoint"] = driver->nextWaypoint();
        j["finished"] = driver->finished();
    }
    return j;
}

const char* bodyKind(const sc::RigidBody* body) {
    if (!body) return "none";
    return body->isKinematic() ? "kinematic" : "dynamic";
}

// Holds the pedals and the wheel a request names, keeping the others as they are held.
Json driveCar(const Json& request) {
    sc::Object& car = requirePlayerCar();
    // {"release":false} counts as no release, so with no pedal named it just reports the car.
    const bool release = has(request, "release") && boolField(request, "release");
    const bool any =
        has(request, "throttle") || has(request, "brake") || has(request, "handbrake") || has(request, "steer");
    if (release && any) throw AutomationError("'release' takes no pedal fields with it");
    HeldPedals* held = car.get<HeldPedals>();
    if (release) {
        // Disabled, not removed: the component stays on the car with its old values, and
        // onDisabled lets go of the handbrake.
        if (held) held->setEnabled(false);
        return carState(car);
    }
    if (!any) return carState(car);
    // While the driver is on, onPhysicsTick writes nothing, so accepted pedals would have no
    // lasting effect.
    if (autopilotOn(car))
        throw AutomationError("the autopilot is driving: send {\"cmd\":\"autopilot\",\"on\":false} first");

    // Read everything before changing anything: a refused request leaves the car alone.
    const bool wasHeld = held && held->enabled();
    // A named pedal takes its checked value; one left out keeps its value if the pedals are held
    // now, and is 0 otherwise. After {"throttle":1}, {"steer":-0.5} keeps the throttle at 1; with
    // a release in between it starts from 0, although the component still stores the 1.
    auto value = [&](const char* name, double min, double max, float current) {
        return has(request, name) ? static_cast<float>(numberField(request, name, min, max))
                                  : (wasHeld ? current : 0.0f);
    };
    const float throttle = value("throttle", -1, 1, held ? held->throttle : 0);
    const float brake = value("brake", 0, 1, held ? held->brake : 0);
    const float handbrake = value("handbrake", 0, 1, held ? held->handbrake : 0);
    const float steer = value("steer", -1, 1, held ? held->steer : 0);

    if (!held) held = &car.add<HeldPedals>();
    held->throttle = throttle;
    held->brake = brake;
    held->handbrake = handbrake;
    held->steer = steer;
    held->setEnabled(true);
    // The controller shows them at once; the first physics tick keeps them there.
    if (auto* c = car.get<sc::CarController>()) {
        c->throttleInput = throttle;
        c->brakeInput = brake;
        c->steerInput = steer;
        // A 0 is not written here: onPhysicsTick lets go of a handbrake it pulled itself and
        // leaves one pulled by others alone.
        if (handbrake > 0) c->handbrakeInput = handbrake;
    }
    return carState(car);
}

// Puts an object (the player's car when the request names none) at the request's pose.
Json teleport(sc::Engine& engine, const Json& request) {
    sc::Object* object = nullptr;
    if (has(request, "path")) {
        const std::string path = stringField(request, "path");
        object = engine.find(path);
        if (!object) throw AutomationError("no object at path '" + path + "'");
    } else {
        object = &requirePlayerCar();
    }
    const sc::Vec3 position = vectorField(request, "position", kMaxCoordinate);
    const bool turn = has(request, "rotation");
    const sc::Vec3 rotation = turn ? vectorField(request, "rotation", 360) : sc::Vec3{};
    sc::RigidBody* body = object->get<sc::RigidBody>();
    // Only a body that is in the world and not kinematic is moved by the physics, so only that
    // kind can take a velocity.
    const bool dynamic = body && body->inWorld() && !body->isKinematic();
    if (has(request, "velocity") && !dynamic)
        throw AutomationError("the object '" + object->path() +
                              "' has no dynamic rigid body in the world to give a velocity");
    const sc::Vec3 velocity =
        has(request, "velocity") ? vectorField(request, "velocity", kMaxSpeed) : sc::Vec3{};

    object->setPosition(position);
    if (turn) object->setRotation(sc::Quat::euler(rotation));
    // A dynamic body is written back from the world after every tick: move it too,
    // or the next tick puts the object back where the body was.
    if (dynamic) {
        body->movePosition(position);
        // Taken from the object after the turn above, so it is right in both cases: the new
        // rotation when one was given, the present one when not.
        body->moveRotation(object->rotation());
        // Zero when the request names none. With the spin cleared below, the object arrives at
        // rest instead of carrying its old motion to the new place.
        body->setVelocity(velocity);
        body->setAngularVelocity(sc::Vec3{});
    }
    Json j = {{"path", object->path()},
              {"position", vec(object->position())},
              {"rotation", vec(object->eulerAngles())},
              {"body", bodyKind(body)}};
    if (dynamic) j["velocity"] = vec(velocity);
    return j;
}

}  // namespace

void HeldPedals::onPhysicsTick() {
    auto* car = get<sc::CarController>();
    if (!car) return;
    // The route driver goes first: writing here too would overwrite its inputs at every tick.
    if (auto* driver = get<game::RouteDriver>(); driver && driver->enabled()) return;
    car->throttleInput = throttle;
    car->brakeInput = brake;
    car->steerInput = steer;
    // `pulledHandbrake_` remembers that the handbrake is ours. Going from 1 to 0 writes a single 0
    // and clears the mark; later ticks with 0 leave the input alone, so something else can pull
    // the handbrake.
    if (handbrake > 0) {
        car->handbrakeInput = handbrake;
        pulledHandbrake_ = true;
    } else if (pulledHandbrake_) {
        car->handbrakeInput = 0;
        pulledHandbrake_ = false;
    }
}

void HeldPedals::onDisabled() {
    // Handing the car back: the keyboard's pedals take over at the next tick, but nothing
    // there lets go of a handbrake pulled here.
    if (auto* car = get<sc::CarController>(); car && pulledHandbrake_) car->handbrakeInput = 0;
    pulledHandbrake_ = false;
}

// Asks the arena game, then the timed game, then the editor's test drive, and stops at the first
// that exists, even if it has no car at that moment. A car that is inactive in the scene counts as
// none.
sc::Object* playerCar() {
    sc::Object* car = nullptr;
    if (game::GameManager* gm = game::GameManager::instance.get())
        car = gm->activeCar();
    else if (game::GameManagerScript* timed = game::GameManagerScript::instance.get())
        car = timed->activeCar.get();
    else if (game::TestDrive* drive = game::TestDrive::instance.get())
        car = drive->car();
    return car && car->activeInHierarchy() ? car : nullptr;
}

void addDrivingCommands(sc::AutomationCommands& commands, game::GameHost& host) {
    sc::Engine& engine = host.engine();

    commands.add(
        "drive",
        "holds the player car's pedals and wheel: {\"throttle\":1,\"steer\":-0.5} (throttle -1..1, brake 0..1, "
        "handbrake 0..1, steer -1..1; the ones left out keep their value); {\"release\":true} gives them back to "
        "the keyboard; {} reports the car",
        driveCar);

    commands.add("autopilot",
                 "hands the player's car to the level's route driver ({\"on\":true}) or back ({\"on\":false}); "
                 "{} reports it",
                 [&engine](const Json& request) {
                     // Asked for first, so even a plain {} report fails when no level is running.
                     sc::Object& car = requirePlayerCar();
                     if (!has(request, "on")) return autopilotState(car);
                     const bool on = boolField(request, "on");
                     // Switched before the held pedals are let go: a level without a route is
                     // refused with the pedals still held. Switching off does not bring them back;
                     // that takes a new `drive` request.
                     if (!game::setAutopilot(engine, on))
                         throw AutomationError("the running level has no route for the autopilot");
                     // The autopilot takes the wheel from the automation's held pedals.
                     if (HeldPedals* held = car.get<HeldPedals>(); on && held) held->setEnabled(false);
                     return autopilotState(car);
                 });

    commands.add(
        "teleport",
        "puts an object (default the player's car) at a world pose, its rigid body with it at the next physics "
        "tick: {\"path\":\"Cars/Car0_Rookie\",\"position\":[0,1,40],\"rotation\":[0,90,0],\"velocity\":[0,0,15]} "
        "(rotation Euler degrees, kept when left out; velocity m/s, default at rest)",
        [&engine](const Json& request) { return teleport(engine, request); });
}

}  // namespace app
