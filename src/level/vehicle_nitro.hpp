#pragma once
#include "platform/behaviour.hpp"
#include "platform/input.hpp"
#include "level/nitro_view.hpp"
#include "platform/physics.hpp"

namespace sc {
class AudioSource;
}

namespace game {

class JumpState;

// The player car's nitro: while its control is held the car is pushed forward up to a
// speed cap, with flames, sound, a vignette and a wider camera view. Sits on the car next
// to its CarController, RigidBody and contact handler (the arena's tells it of jumps); the
// vignette and the camera whose field of view changes come from the level's controller
// (its NitroView).
class VehicleNitro : public sc::Behaviour {
public:
    enum class Mode {
        Acceleration = 0,  // steady push while held, with every effect
        Impulse = 1,       // one instant speed increase per press, no effects
    };

    Mode mode = Mode::Acceleration;
    float value = 10;        // m/s² (Acceleration) or m/s per press (Impulse)
    float maxVelocity = 50;  // m/s at or above which no push is applied
    int key = sc::key::N;    // key code read through the input service
    bool nitroInput = false;
    float targetFieldOfView = 60;  // degrees: 100 while boosting, 60 otherwise
    sc::Ref<sc::Object> carAfterBurner1;
    sc::Ref<sc::Object> carAfterBurner2;
    // The camera object: carries the nitro sound source; its second child is shown while
    // boosting.
    sc::Ref<sc::Object> Cam;

    static constexpr float kBoostFieldOfView = 100;
    static constexpr float kNormalFieldOfView = 60;
    static constexpr float kFieldOfViewRate = 4;  // share of the gap closed per second

    // The nitro created last; none once it is gone.
    static inline sc::Ref<VehicleNitro> instance;

protected:
    void onCreated() override;
    void onEnabled() override;
    void onFrame() override;
    void onPhysicsTick() override;

private:
    void setEffects(bool on);
    sc::Ref<sc::RigidBody> rb_;
    // Looked up again only when missing or when the camera changes: these run every tick.
    sc::Ref<sc::Component> jumpOwner_;  // what keeps jump_ alive
    const JumpState* jump_ = nullptr;
    sc::Ref<sc::Object> soundCam_;
    sc::Ref<sc::AudioSource> sound_;
};

}  // namespace game
