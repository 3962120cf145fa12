#include "backends/sdl/gamepad.hpp"

#include <SDL.h>

#include <algorithm>

namespace sc::sdl {

DrivingKeys drivingKeysFor(const PadState& pad) {
    DrivingKeys k;
    k.left = pad.leftX < -kStickDeadZone || pad.left;
    k.right = pad.leftX > kStickDeadZone || pad.right;
    k.throttle = pad.rightTrigger > kTriggerThreshold;
    k.brake = pad.leftTrigger > kTriggerThreshold;
    k.handbrake = pad.a;
    k.nitro = pad.b || pad.rightShoulder;
    k.restart = pad.y;
    return k;
}

std::vector<PadAction> padActions(const PadState& before, const PadState& now) {
    std::vector<PadAction> out;
    auto pressed = [&](bool was, bool is, PadAction action) {
        if (is && !was) out.push_back(action);
    };
    pressed(before.start, now.start, PadAction::Pause);
    pressed(before.back, now.back, PadAction::Back);
    pressed(before.up, now.up, PadAction::FocusUp);
    pressed(before.down, now.down, PadAction::FocusDown);
    pressed(before.left, now.left, PadAction::FocusLeft);
    pressed(before.right, now.right, PadAction::FocusRight);
    pressed(before.a, now.a, PadAction::Press);
    return out;
}

Gamepads::~Gamepads() {
    for (Pad& p : pads_)
        if (p.controller) SDL_GameControllerClose(p.controller);
}

namespace {

float axis(int16_t value) { return std::clamp(float(value) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

std::vector<PadAction> Gamepads::handle(const SDL_Event& event, Input& input) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which);
            if (!c) return {};
            const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; })) {
                SDL_GameControllerClose(c);
                return {};
            }
            pads_.push_back({c, id, {}});
            if (active_ < 0) active_ = id;
            return {};
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int32_t id = event.cdevice.which;
            auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
            if (it == pads_.end()) return {};
            if (it->controller) SDL_GameControllerClose(it->controller);
            pads_.erase(it);
            if (active_ == id) {
                // The car must not keep driving on a pad that is gone.
                sync(input, PadState{});
                active_ = pads_.empty() ? -1 : pads_.front().id;
            }
            return {};
        }
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: break;
        default: return {};
    }
    const int32_t id = event.type == SDL_CONTROLLERAXISMOTION ? event.caxis.which : event.cbutton.which;
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
    // Events pushed without a device (tests, replays) act on a pad of their own.
    if (it == pads_.end()) {
        pads_.push_back({nullptr, id, {}});
        it = pads_.end() - 1;
    }
    PadState next = it->state;
    if (event.type == SDL_CONTROLLERAXISMOTION) {
        const float v = axis(event.caxis.value);
        switch (event.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX: next.leftX = v; break;
            case SDL_CONTROLLER_AXIS_LEFTY: next.leftY = v; break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT: next.leftTrigger = std::max(v, 0.0f); break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: next.rightTrigger = std::max(v, 0.0f); break;
            default: break;
        }
    } else {
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        switch (event.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_A: next.a = down; break;
            case SDL_CONTROLLER_BUTTON_B: next.b = down; break;
            case SDL_CONTROLLER_BUTTON_X: next.x = down; break;
            case SDL_CONTROLLER_BUTTON_Y: next.y = down; break;
            case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: next.leftShoulder = down; break;
            case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: next.rightShoulder = down; break;
            case SDL_CONTROLLER_BUTTON_START: next.start = down; break;
            case SDL_CONTROLLER_BUTTON_BACK: next.back = down; break;
            case SDL_CONTROLLER_BUTTON_DPAD_UP: next.up = down; break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: next.down = down; break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: next.left = down; break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: next.right = down; break;
            default: break;
        }
    }
    std::vector<PadAction> actions = padActions(it->state, next);
    it->state = next;
    if (active_ != id) {
        // Another pad takes over: let go of what the old one held.
        sync(input, PadState{});
        active_ = id;
    }
    sync(input, next);
    return actions;
}

void Gamepads::sync(Input& input, const PadState& state) {
    const DrivingKeys k = drivingKeysFor(state);
    auto set = [&input](bool was, bool is, int code) {
        if (is && !was) input.press(code);
        if (was && !is) input.release(code);
    };
    set(held_.left, k.left, key::LeftArrow);
    set(held_.right, k.right, key::RightArrow);
    set(held_.throttle, k.throttle, key::UpArrow);
    set(held_.brake, k.brake, key::DownArrow);
    set(held_.handbrake, k.handbrake, key::Space);
    set(held_.nitro, k.nitro, key::N);
    set(held_.restart, k.restart, key::Backspace);
    held_ = k;
}

void Gamepads::rumble() {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == active_; });
    if (it == pads_.end() || !it->controller) return;
    if (SDL_GameControllerRumble(it->controller, 0xA000, 0xC000, 200) == 0) ++rumbles_;
}

}  // namespace sc::sdl
