#include "level/vehicle_nitro.hpp"

#include "arena/game_manager.hpp"
#include "arena/over_lap_sphere.hpp"
#include "core/options.hpp"
#include "level/game_manager_script.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"

namespace game {
namespace {

void setActive(const sc::Ref<sc::Object>& o, bool on) {
    if (sc::Object* obj = o.get()) obj->setActive(on);
}

// The vignette and the camera whose view widens: the arena controller's in an arena
// level; in a timed level, which has no arena controller, the timed controller's vignette
// and its following camera.
sc::Object* vignette() {
    if (GameManager* gm = GameManager::instance.get()) return gm->nitroVignetteEffect.get();
    if (GameManagerScript* timed = GameManagerScript::instance.get()) return timed->nitroVignetteEffect.get();
    return nullptr;
}

sc::Camera* chaseCamera() {
    if (GameManager* gm = GameManager::instance.get()) return gm->m_cam.get();
    if (GameManagerScript* timed = GameManagerScript::instance.get()) {
        sc::Object* cam = timed->vehicleCam.get();
        return cam ? cam->get<sc::Camera>() : nullptr;
    }
    return nullptr;
}

}  // namespace

void VehicleNitro::onCreated() { instance.reset(this); }

void VehicleNitro::onEnabled() { rb_ = object().get<sc::RigidBody>(); }

void VehicleNitro::onFrame() {
    if (mode != Mode::Impulse || !engine().input().keyDown(key)) return;
    sc::RigidBody* rb = rb_.get();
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
    if (sc::Object* v = vignette()) v->setActive(on);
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
    if (!contacts_) contacts_ = object().get<OverLapSphere>();
    OverLapSphere* contacts = contacts_.get();
    if (contacts && contacts->inair) return;
    sc::Camera* chase = chaseCamera();
    if (!chase) return;
    const float t = sc::clamp01(time().deltaTime() * kFieldOfViewRate);
    chase->fieldOfView += (targetFieldOfView - chase->fieldOfView) * t;
}

}  // namespace game
