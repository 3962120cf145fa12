/*
 * Turns SDL's controller events into key presses, releases and a steering value on the game's
 * Input. An event updates the stored state of its pad, that state is reduced to a set of held
 * keys, and the difference from the keys last sent is passed on. One pad is active at a time, and
 * an axis or button event from another pad makes that one active. What the old pad held is
 * released before the switch, so no key stays stuck.
 */
#include "backends/sdl/gamepad.hpp"

#include <SDL.h>

#include <algorithm>

namespace sc::sdl {

// The comparisons are strict: with a dead zone of 0.2 a stick at exactly 0.2 holds nothing, and at
// 0.21 it holds PadStickRight. Triggers use their own fixed threshold, whatever the dead zone is.
PadKeys padKeysFor(const PadState& pad, float deadZone) {
    PadKeys k{};
    auto set = [&k](int code, bool held) { k[static_cast<size_t>(code - key::PadFirst)] = held; };
    set(key::PadA, pad.a), set(key::PadB, pad.b), set(key::PadX, pad.x), set(key::PadY, pad.y);
    set(key::PadLeftShoulder, pad.leftShoulder), set(key::PadRightShoulder, pad.rightShoulder);
    set(key::PadLeftTrigger, pad.leftTrigger > kTriggerThreshold);
    set(key::PadRightTrigger, pad.rightTrigger > kTriggerThreshold);
    set(key::PadStart, pad.start), set(key::PadBack, pad.back);
    set(key::PadUp, pad.up), set(key::PadDown, pad.down), set(key::PadLeft, pad.left), set(key::PadRight, pad.right);
    set(key::PadStickLeft, pad.leftX < -deadZone), set(key::PadStickRight, pad.leftX > deadZone);
    set(key::PadStickUp, pad.leftY < -deadZone), set(key::PadStickDown, pad.leftY > deadZone);
    return k;
}

// Reports just the change from up to down; keys held in both states and keys let go are left out.
std::vector<int> padKeysPressed(const PadState& before, const PadState& now, float deadZone) {
    const PadKeys was = padKeysFor(before, deadZone), is = padKeysFor(now, deadZone);
    std::vector<int> out;
    for (int i = 0; i < kPadKeyCount; ++i)
        if (is[static_cast<size_t>(i)] && !was[static_cast<size_t>(i)]) out.push_back(key::PadFirst + i);
    return out;
}

PadLayout layoutForControllerType(int sdlControllerType) {
    switch (sdlControllerType) {
        case SDL_CONTROLLER_TYPE_XBOX360:
        case SDL_CONTROLLER_TYPE_XBOXONE: return PadLayout::Xbox;
        case SDL_CONTROLLER_TYPE_PS3:
        case SDL_CONTROLLER_TYPE_PS4:
        case SDL_CONTROLLER_TYPE_PS5: return PadLayout::PlayStation;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return PadLayout::Nintendo;
        default: return PadLayout::Xbox;  // most pads copy the Xbox's faces
    }
}

Gamepads::~Gamepads() {
    // Pads created from events without a device have no controller to close.
    for (Pad& p : pads_)
        if (p.controller) SDL_GameControllerClose(p.controller);
}

namespace {

// The 16-bit range is lopsided: -32768 / 32767 comes out just below -1, and the clamp brings it
// back to -1.
float axis(int16_t value) { return std::clamp(float(value) / 32767.0f, -1.0f, 1.0f); }

// A pad's stick, trigger or button as the event moved it.
PadState movedBy(PadState next, const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERAXISMOTION) {
        const float v = axis(event.caxis.value);
        switch (event.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX: next.leftX = v; break;
            case SDL_CONTROLLER_AXIS_LEFTY: next.leftY = v; break;
            // Triggers run from 0 to 1, so a negative reading counts as released.
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT: next.leftTrigger = std::max(v, 0.0f); break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: next.rightTrigger = std::max(v, 0.0f); break;
            default: break;
        }
        return next;
    }
    // Axis events have returned above and changed() is called for three event types, so what is
    // not a press here is a release.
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
    return next;
}

}  // namespace

std::vector<int> Gamepads::handle(const SDL_Event& event, Input& input) {
    switch (event.type) {
        // The same field means two things: a device index when a pad is added, an instance id when
        // it is removed.
        case SDL_CONTROLLERDEVICEADDED: added(event.cdevice.which, input); return {};
        case SDL_CONTROLLERDEVICEREMOVED: removed(event.cdevice.which, input); return {};
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: return changed(event, input);
        default: return {};
    }
}

void Gamepads::added(int32_t deviceIndex, Input& input) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL counts how often a controller is opened. Closing the second handle drops the extra count
    // and leaves the pad already listed open.
    if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; })) {
        SDL_GameControllerClose(c);
        return;
    }
    pads_.push_back({c, id, {}, layoutForControllerType(SDL_GameControllerGetType(c))});
    // The first pad becomes active at once; one plugged in later waits for its first axis or
    // button event. -1 stands for no active pad.
    if (active_ < 0) {
        active_ = id;
        input.setPadLayout(pads_.back().layout);
    }
}

void Gamepads::removed(int32_t id, Input& input) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
    if (it == pads_.end()) return;
    if (it->controller) SDL_GameControllerClose(it->controller);
    pads_.erase(it);
    // Removing an idle pad leaves the held keys and the steering alone.
    if (active_ == id) {
        // The car must not keep driving on a pad that is gone.
        sync(input, nullptr);
        // The longest-listed remaining pad takes over, but its keys are not sent until its next
        // event.
        active_ = pads_.empty() ? -1 : pads_.front().id;
        input.setPadLayout(pads_.empty() ? PadLayout::None : pads_.front().layout);
    }
}

std::vector<int> Gamepads::changed(const SDL_Event& event, Input& input) {
    const int32_t id = event.type == SDL_CONTROLLERAXISMOTION ? event.caxis.which : event.cbutton.which;
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
    // Events pushed without a device (tests, replays) act on a pad of their own.
    if (it == pads_.end()) {
        pads_.push_back({nullptr, id, {}, PadLayout::Xbox});
        it = pads_.end() - 1;
    }
    const PadState next = movedBy(it->state, event);
    // Must come before the state is overwritten, or there would be no difference to find. It
    // compares this pad with its own past, not with the keys of the active one.
    std::vector<int> pressed = padKeysPressed(it->state, next, tuning_.deadZone);
    it->state = next;
    if (active_ != id) {
        // Another pad takes over: let go of what the old one held.
        sync(input, nullptr);
        active_ = id;
        input.setPadLayout(it->layout);
    }
    // The pointer is good for this call only, since adding or erasing pads can move the elements;
    // sync() does not keep it.
    sync(input, &*it);
    return pressed;
}

// A null pad means all keys up and steering 0. Otherwise only differences from held_ are sent: if
// A was held and now A and B are, B alone is pressed.
void Gamepads::sync(Input& input, const Pad* pad) {
    const PadKeys k = pad ? padKeysFor(pad->state, tuning_.deadZone) : PadKeys{};
    for (int i = 0; i < kPadKeyCount; ++i) {
        const bool was = held_[static_cast<size_t>(i)], is = k[static_cast<size_t>(i)];
        if (is && !was) input.press(key::PadFirst + i);
        if (was && !is) input.release(key::PadFirst + i);
    }
    held_ = k;
    // Steering is set on each call, even when no key changed, because the stick can move without
    // crossing the dead zone's edge.
    input.setSteerAxis(pad ? shapeStick(pad->state.leftX, tuning_.deadZone, tuning_.curve) : 0.0f);
}

void Gamepads::rumble() {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == active_; });
    const float strength = std::clamp(tuning_.rumble, 0.0f, 1.0f);
    if (it == pads_.end() || !it->controller || strength <= 0) return;
    // Clamping the strength to 1 keeps both values within 16 bits. At 0.5 they are 20480 and
    // 24576, run for 200 milliseconds.
    const auto low = static_cast<uint16_t>(0xA000 * strength), high = static_cast<uint16_t>(0xC000 * strength);
    // Refused rumbles are not counted.
    if (SDL_GameControllerRumble(it->controller, low, high, 200) == 0) ++rumbles_;
}

}  // namespace sc::sdl
