/*
 * Pushes the car along its own forward axis while it is below a speed cap, either steadily from
 * the physics tick or once per key press from the frame tick. The steady mode also switches the
 * effects and sets a target field of view, towards which the end of the same tick eases the
 * level's camera.
 */
#include "level/vehicle_nitro.hpp"

#include "core/options.hpp"
#include "platform/audio.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"

namespace game {
namespace {

void setActive(const sc::Ref<sc::Object>& o, bool on) {
    if (sc::Object* obj = o.get()) obj->setActive(on);
}

}  // namespace

void VehicleNitro::onCreated() { instance.reset(this); }

void VehicleNitro::onEnabled() { rb_ = object().get<sc::RigidBody>(); }

void VehicleNitro::onFrame() {
    if (mode != Mode::Impulse || !engine().input().keyDown(key)) return;
    sc::RigidBody* rb = rb_.get();
    // The cap is tested before the push, so a press at 49 m/s with a value of 10 can still end
    // near 59.
    if (rb && rb->velocity().length() < maxVelocity)
        rb->addRelativeForce(sc::Vec3{0, 0, value}, sc::ForceMode::VelocityChange);
}

void VehicleNitro::setEffects(bool on) {
    setActive(carAfterBurner1, on);
    setActive(carAfterBurner2, on);
    if (sc::Object* cam = Cam.get()) {
        if (soundCam_.get() != cam || !sound_) {
            soundCam_ = cam;
            sound_ = cam->get<sc::AudioSource>();
        }
        if (auto* sound = sound_.get()) sound->setEnabled(on);
        if (sc::Object* effect = cam->child(1)) effect->setActive(on);
    }
    if (const NitroView* view = engine().service<NitroView>())
        if (sc::Object* v = view->nitroVignette()) v->setActive(on);
}

void VehicleNitro::onPhysicsTick() {
    if (mode == Mode::Acceleration) {
        // Its own key is the on-screen control's; the player's bound keys and pad button too.
        const PlayerOptions* options = engine().service<PlayerOptions>();
        const bool bound = options && options->values.bindings.held(engine().input(), Action::Nitro);
        if (engine().input().keyHeld(key) || bound) {
            nitroInput = true;
            targetFieldOfView = kBoostFieldOfView;
            setEffects(true);
            sc::RigidBody* rb = rb_.get();
            if (rb && rb->velocity().length() < maxVelocity)
                rb->addRelativeForce(sc::Vec3{0, 0, value}, sc::ForceMode::Acceleration);
        } else {
            targetFieldOfView = kNormalFieldOfView;
            setEffects(false);
            nitroInput = false;
        }
    }

    sc::Object* cam = Cam.get();
    if (!cam || !cam->activeInHierarchy()) return;
    if (!jumpOwner_) {
        JumpState* found = object().get<JumpState>();
        // The cast finds the component behind the interface, so that its Ref can tell when jump_
        // must no longer be read.
        jumpOwner_ = dynamic_cast<sc::Component*>(found);
        jump_ = found;
    }
    // During a jump the view stays as it was, while the push and effects above still run.
    if (jumpOwner_ && jump_->inJump()) return;
    const NitroView* view = engine().service<NitroView>();
    sc::Camera* chase = view ? view->nitroCamera() : nullptr;
    if (!chase) return;
    const float t = sc::clamp01(time().deltaTime() * kFieldOfViewRate);
    // Closes a share of the remaining gap: a delta of 0.02 s gives t = 0.08, so from 60 towards
    // 100 the steps are 63.2, then about 66.1. The clamp stops a long delta from overshooting.
    chase->fieldOfView += (targetFieldOfView - chase->fieldOfView) * t;
}

}  // namespace game
