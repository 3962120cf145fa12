#pragma once
#include <cstdint>
#include <vector>

#include "platform/input.hpp"

union SDL_Event;
struct _SDL_GameController;

namespace sc::sdl {

// One pad's sticks, triggers and buttons, axes scaled to -1 .. 1 (triggers 0 .. 1).
struct PadState {
    float leftX = 0, leftY = 0;
    float leftTrigger = 0, rightTrigger = 0;
    bool a = false, b = false, x = false, y = false;
    bool leftShoulder = false, rightShoulder = false;
    bool start = false, back = false;
    bool up = false, down = false, left = false, right = false;
};

// The game keys a pad holds while driving: the left stick steers past its dead zone, the
// right trigger is the throttle, the left trigger the brake (and reverse), A the
// handbrake, B or the right shoulder the nitro.
struct DrivingKeys {
    bool left = false, right = false, throttle = false, brake = false, handbrake = false, nitro = false;
    bool restart = false;  // Y: held, the level's instant restart (Backspace)
    bool operator==(const DrivingKeys&) const = default;
};
inline constexpr float kStickDeadZone = 0.3f;
inline constexpr float kTriggerThreshold = 0.2f;
DrivingKeys drivingKeysFor(const PadState& pad);

// What a button press on a pad asks of the screens and the level.
enum class PadAction { Pause, Back, FocusUp, FocusDown, FocusLeft, FocusRight, Press };
// The actions of the buttons that went down between two states.
std::vector<PadAction> padActions(const PadState& before, const PadState& now);

// The game controllers: opened as they are plugged in, closed as they go. The pad used
// last drives; its keys are pressed and released on the game's Input as they change.
class Gamepads {
public:
    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Takes a controller event (device added/removed, axis, button); others are ignored.
    // Returns the actions of the buttons it pressed.
    std::vector<PadAction> handle(const SDL_Event& event, Input& input);
    // A short rumble on the pad in use, as a phone vibrates; nothing without a pad.
    void rumble();
    int connected() const { return static_cast<int>(pads_.size()); }
    int rumbles() const { return rumbles_; }

private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int32_t id = -1;
        PadState state;
    };
    void sync(Input& input, const PadState& state);
    std::vector<Pad> pads_;
    int32_t active_ = -1;
    DrivingKeys held_;
    int rumbles_ = 0;
};

}  // namespace sc::sdl
