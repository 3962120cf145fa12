#pragma once
#include <array>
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

// How the player tuned their pad: the stick's dead zone (share of its travel) and response
// exponent, and the rumble's strength (0 .. 1).
struct PadTuning {
    float deadZone = 0.2f;
    float curve = 1.5f;
    float rumble = 1;
};
inline constexpr float kTriggerThreshold = 0.2f;
inline constexpr int kPadKeyCount = key::PadLast - key::PadFirst + 1;
// The pad keys (key::Pad*) a pad holds: its buttons, the triggers past kTriggerThreshold, the
// stick's four directions past the dead zone. Indexed by code − key::PadFirst.
using PadKeys = std::array<bool, kPadKeyCount>;
PadKeys padKeysFor(const PadState& pad, float deadZone);
// The pad keys that went down between two states, in code order.
std::vector<int> padKeysPressed(const PadState& before, const PadState& now, float deadZone);
// The glyph set of a controller type SDL reports (an SDL_GameControllerType).
PadLayout layoutForControllerType(int sdlControllerType);

// The game controllers: opened as they are plugged in, closed as they go. The pad used
// last drives; its keys are pressed and released on the game's Input as they change.
class Gamepads {
public:
    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Takes a controller event (device added/removed, axis, button); others are ignored.
    // Presses and releases the pad keys on `input`, sets its steering axis and pad layout,
    // and returns the pad keys that went down.
    std::vector<int> handle(const SDL_Event& event, Input& input);
    void setTuning(const PadTuning& tuning) { tuning_ = tuning; }
    const PadTuning& tuning() const { return tuning_; }
    // A short rumble on the pad in use at the tuned strength, as a phone vibrates; nothing
    // without a pad or at strength 0.
    void rumble();
    int connected() const { return static_cast<int>(pads_.size()); }
    int rumbles() const { return rumbles_; }

private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int32_t id = -1;
        PadState state;
        PadLayout layout = PadLayout::None;
    };
    void added(int32_t deviceIndex, Input& input);
    void removed(int32_t id, Input& input);
    std::vector<int> changed(const SDL_Event& event, Input& input);
    void sync(Input& input, const Pad* pad);
    std::vector<Pad> pads_;
    int32_t active_ = -1;
    PadKeys held_{};
    PadTuning tuning_;
    int rumbles_ = 0;
};

}  // namespace sc::sdl
