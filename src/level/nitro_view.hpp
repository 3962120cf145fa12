#pragma once

namespace sc {
class Camera;
class Object;
}  // namespace sc

namespace game {

// What the nitro changes besides its own car: a screen effect and the field of view of the
// camera that follows the car. Both belong to the level's controller (the arena's or the
// timed level's), which offers this on the engine while it lives (offerService).
class NitroView {
public:
    virtual sc::Object* nitroVignette() const = 0;
    virtual sc::Camera* nitroCamera() const = 0;

protected:
    ~NitroView() = default;
};

// A car's contact handler that knows when the car is in a jump: the nitro leaves the field
// of view alone in the air. A component on the car; cars without one are never in a jump.
class JumpState {
public:
    virtual bool inJump() const = 0;

protected:
    ~JumpState() = default;
};

}  // namespace game
