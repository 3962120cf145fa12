#include "level/player_driving.hpp"

#include "core/options.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"

namespace game {

void PlayerDriving::onPhysicsTick() {
    // Looked up again only when missing: this runs every physics tick.
    if (!car_) car_ = get<sc::CarController>();
    auto* car = car_.get();
    if (!car) return;
    if (!autopilot_) autopilot_ = get<RouteDriver>();
    if (auto* autopilot = autopilot_.get(); autopilot && autopilot->enabled()) return;
    const sc::Input& in = engine().input();
    const PlayerOptions* playerOptions = engine().service<PlayerOptions>();
    static const Options kDefaults;
    const Options& options = playerOptions ? playerOptions->values : kDefaults;
    const Bindings& keys = options.bindings;
    const bool up = keys.held(in, Action::Throttle);
    const bool down = keys.held(in, Action::Brake);
    const bool left = keys.held(in, Action::SteerLeft);
    const bool right = keys.held(in, Action::SteerRight);
    // Keys turn the wheel at the player's rates and less at speed; the stick turns it as far
    // as it is pushed. The car records what comes out, so a replay needs neither.
    keySteer_ = rampSteer(keySteer_, (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), time().fixedDeltaTime(), options);
    const float stick = in.steerAxis();
    car->steerInput = stick != 0 && !left && !right ? stick : keySteer_ * steerLimitAt(car->speed(), options);
    if (down) {
        // The brake pedal until the car stands, then reverse.
        const bool rolling = car->speed() > 1;
        car->brakeInput = rolling ? 1.0f : 0.0f;
        car->throttleInput = rolling ? 0.0f : -1.0f;
    } else {
        car->brakeInput = 0;
        car->throttleInput = up ? 1.0f : 0.0f;
    }
    // Only release a handbrake the player pulled: the finish pulls it too.
    if (keys.held(in, Action::Handbrake)) {
        car->handbrakeInput = 1;
        pulledHandbrake_ = true;
    } else if (pulledHandbrake_) {
        car->handbrakeInput = 0;
        pulledHandbrake_ = false;
    }
}

}  // namespace game
