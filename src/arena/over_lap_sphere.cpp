/*
 * Turns the player car's contacts into game events. Trigger volumes are sorted by tag and handed
 * to one handler each, while solid contacts matter only for ground. A jump slows time and moves
 * the camera until ground contact or a real-time limit ends it. A finish locks out later finishes
 * and starts timed routines that stop the car and then call GameManager::Levelcomplete. The
 * controller and camera are looked up once at start, and the handlers cope with either being
 * absent.
 */
#include "arena/over_lap_sphere.hpp"

#include <algorithm>
#include <string>

#include "arena/game_manager.hpp"
#include "arena/look_at_script.hpp"
#include "core/instance_ref.hpp"
#include "level/audio_script.hpp"
#include "platform/audio.hpp"
#include "platform/camera_rig.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace game {
namespace {

constexpr float kFinishBrakeDelay = 2;       // s of game time before the handbrake
constexpr float kFinishCompleteDelay = 5;    // s of game time after the handbrake
constexpr float kFreezeDelay = 0.3f;         // s of game time before the car freezes
constexpr float kFrozenCompleteDelay = 3;    // s of game time after the freeze
constexpr float kFinishFlightSeconds = 3;    // s of game time of the camera flight
constexpr size_t kFinishLookAtChild = 0;
constexpr size_t kFinishEffectChild = 2;
constexpr size_t kStarEffectChild = 1;

}  // namespace

void OverLapSphere::onEnabled() {
    if (!target) target = object().get<sc::CarController>();
}

// Needs the controller's selectedCar to be final. GameManager::onStart settles it before
// SetTheEnviroment switches the selected car on.
void OverLapSphere::onStart() {
    gm = GameManager::instance;
    GameManager* g = gm.get();
    if (!g) {
        log().warning("OverLapSphere on '" + object().path() + "': no arena controller in the scene");
        return;
    }
    cam = g->m_cam;
    sc::Object* car = g->activeCar();
    starParticles = car ? car->child(kStarEffectChild) : nullptr;
}

// Null until onStart has found a controller with a camera, so callers test the result.
sc::Object* OverLapSphere::camObject() const {
    sc::Camera* c = cam.get();
    return c ? &c->object() : nullptr;
}

sc::ChaseCamera* OverLapSphere::camController() const {
    sc::Object* o = camObject();
    return o ? o->get<sc::ChaseCamera>() : nullptr;
}

// Acts only while the probe finds no ground and the brake is pressed.
void OverLapSphere::onFrame() {
    auto* physics = engine().service<sc::Physics>();
    if (!physics) return;
    if (!body_) body_ = object().get<sc::RigidBody>();
    sc::RigidBody* rb = body_.get();
    // The car's own shell is never the ground under it.
    if (!physics->overlapSphere(object().position(), kProbeRadius, IsGround, rb).empty()) return;
    sc::CarController* controller = target.get();
    if (!controller || controller->brakeInput <= 0) return;
    const float brake = controller->brakeInput;
    // Acceleration mode ignores mass, so cars of different weight are pushed alike: a brake input
    // of 0.5 gives 4 m/s² downward.
    if (rb) rb->addForce(sc::Vec3{0, -kAirBrakePush * brake, 0}, sc::ForceMode::Acceleration);
    controller->throttleInput -= brake;
}

// The inair test keeps a second jump volume from restarting the slow motion in mid-jump.
// isCompleted here marks the crossing itself; the controller's flag of the same name is set
// seconds later, when the completion flow runs.
void OverLapSphere::onTriggerEnter(sc::Collider& other) {
    sc::Object& volume = other.object();
    const std::string& tag = volume.tag();
    if (tag == "jumpcollider") {
        if (!inair) onJump(volume);
    } else if (tag == "Finish") {
        if (!isCompleted) onFinish();
    } else if (tag == "finish2") {
        if (!isCompleted) onFinish2();
    } else if (tag == "box") {
        onBox(volume);
    } else if (tag == "star") {
        onStar(volume);
    } else if (tag == "checkPoint") {
        onCheckPoint(volume);
    } else if (tag == "movethepath") {
        if (sc::Object* first = volume.child(0)) first->setActive(true);
    } else if (tag == "gameover") {
        withInstance(gm, log(), "GameManager.Levelfailed", [](GameManager& g) {
            // A car that rolls into a fail volume after crossing the finish has still won.
            if (!g.isPassed) g.Levelfailed();
        });
    } else if (tag == "ground") {
        onGround();
    }
}

void OverLapSphere::onCollisionEnter(const sc::Collision& collision) {
    if (collision.object && collision.object->compareTag("ground")) onGround();
}

// Switches the volume off so that it fires once, then moves the camera to the shot for this jump.
void OverLapSphere::onJump(sc::Object& volume) {
    if (sc::ChaseCamera* chase = camController()) chase->view = sc::ChaseCamera::View::LookAt;
    time().setTimeScale(kJumpTimeScale);
    volume.setActive(false);
    GameManager* g = gm.get();
    LevelsInfo* level = g ? g->activeLevel() : nullptr;
    sc::Object* camObj = camObject();
    if (level && camObj) {
        const auto& shots = level->levelcamopos;
        if (shots.empty()) {
            log().warning("OverLapSphere: the level has no jump camera positions; the camera stays put");
        } else {
            // With 3 shots, the fourth jump has camposno 3 and uses index 2.
            int index = std::clamp(camposno, 0, int(shots.size()) - 1);
            if (index != camposno)
                log().warning("OverLapSphere: jump " + std::to_string(camposno + 1) + " has no camera position of its own (" +
                              std::to_string(shots.size()) + " in the level); using the last one");
            if (sc::Object* shot = shots[size_t(index)].get()) camObj->setPosition(shot->position());
        }
    }
    // Must be set before the time-out starts, since that routine takes a false value to mean the
    // car has landed.
    inair = true;
    ++camposno;
    startRoutine(jumpTimeout());
}

sc::Routine OverLapSphere::jumpTimeout() {
    // Real seconds, because game time is slowed: 5 real seconds at scale 0.3 are only 1.5 s of
    // game time.
    co_await sc::WaitRealSeconds{kJumpTimeoutRealSeconds};
    if (!inair) co_return;
    inair = false;
    // A level paused during the slow motion stays paused (time scale 0) until Resume; the
    // jump still ends, so Resume comes back to normal play, not to slow motion.
    if (time().timeScale() != 0) time().setTimeScale(1);
    if (sc::ChaseCamera* chase = camController()) chase->view = sc::ChaseCamera::View::SmoothFollow;
}

// Runs at every new ground contact, not just after a jump; outside a jump it merely sets the
// normal values again.
void OverLapSphere::onGround() {
    inair = false;
    // A pause pressed in the step of the landing stays a pause, as it does for the time-out.
    if (time().timeScale() != 0) time().setTimeScale(1);
    if (sc::ChaseCamera* chase = camController()) chase->view = sc::ChaseCamera::View::SmoothFollow;
}

// The car keeps driving for 2 s, then the handbrake comes on, and the level completes 5 s later, 7
// s after the crossing.
void OverLapSphere::onFinish() {
    sc::Object* camObj = camObject();
    if (sc::Object* effect = camObj ? camObj->child(kFinishEffectChild) : nullptr) effect->setActive(true);
    GameManager* g = gm.get();
    if (g) {
        if (sc::Object* reset = g->resetButton.get()) reset->setActive(false);
        g->isPassed = true;
    }
    camposno = 0;
    isCompleted = true;
    startRoutine(BreakAtend(kFinishBrakeDelay));
}

// Hands the picture from the chase camera to the look-at camera, its child, which rides along as
// the parent flies to the finish point.
void OverLapSphere::onFinish2() {
    isCompleted = true;
    sc::Object* camObj = camObject();
    if (sc::Object* effect = camObj ? camObj->child(kFinishEffectChild) : nullptr) effect->setActive(true);
    GameManager* g = gm.get();
    if (g)
        if (sc::Object* reset = g->resetButton.get()) reset->setActive(false);
    LevelsInfo* level = g ? g->activeLevel() : nullptr;
    sc::Object* point = level ? level->finishpointcam.get() : nullptr;
    if (camObj && point)
        engine().tweens().move(*camObj, point->position(), kFinishFlightSeconds)->setEase(sc::Ease::Linear);
    if (g) g->isPassed = true;
    if (camObj) {
        // Components are disabled one by one and the object stays active, because deactivating it
        // would also hide the child camera and the finish effect. The chase controller is stopped
        // so that it does not steer the object during the flight.
        if (auto* chase = camObj->get<sc::ChaseCamera>()) chase->setEnabled(false);
        if (auto* listener = camObj->get<sc::AudioListener>()) listener->setEnabled(false);
    }
    if (sc::Camera* c = cam.get()) c->setEnabled(false);
    sc::Object* lookAtCam = camObj ? camObj->child(kFinishLookAtChild) : nullptr;
    if (lookAtCam) lookAtCam->setActive(true);
    camposno = 0;
    if (auto* look = lookAtCam ? lookAtCam->get<LookAtScript>() : nullptr) look->target = &object();
    // This routine completes the level first, at 0.3 + 3 = 3.3 s; the other still sets the
    // handbrake at 2 s, and its own completion call at 7 s finds the level already completed.
    startRoutine(kinimaticCar());
    startRoutine(BreakAtend(kFinishBrakeDelay));
}

// The box turns from a trigger into a solid collider and gets a body if it has none, so physics
// can knock it about. No longer a trigger, it does not come back here.
void OverLapSphere::onBox(sc::Object& volume) {
    if (auto* box = volume.get<sc::BoxCollider>()) box->setTrigger(false);
    if (!volume.get<sc::RigidBody>()) volume.add<sc::RigidBody>();
}

void OverLapSphere::onStar(sc::Object& star) {
    callInstance(AudioScript::instance, log(), "AudioScript.PlaycointSound", &AudioScript::PlaycointSound);
    if (sc::Object* effect = starParticles.get()) {
        // Switching off and on again restarts an effect that may still be playing from the last
        // star; the move in between makes it replay at the new place.
        effect->setActive(false);
        effect->setPosition(star.position());
        effect->setActive(true);
    }
    // Last, because the star's position is read above.
    engine().destroy(star);
}

void OverLapSphere::onCheckPoint(sc::Object& volume) {
    // The volume itself becomes the anchor, so ResetCar uses its pose. The latest checkpoint
    // touched counts, even if it lies further back on the track.
    if (GameManager* g = gm.get()) g->starPosition = &volume;
    callInstance(AudioScript::instance, log(), "AudioScript.PlaycheckpointSound", &AudioScript::PlaycheckpointSound);
    log().info("Ad the checkpoint text and unable it through code");
}

sc::Routine OverLapSphere::BreakAtend(float sec) {
    co_await sc::WaitSeconds{sec};
    // Fetched again after the wait, since the controller may have gone in the meantime.
    if (GameManager* g = gm.get()) {
        sc::Object* car = g->activeCar();
        if (auto* controller = car ? car->get<sc::CarController>() : nullptr) controller->handbrakeInput = 1;
    }
    co_await sc::WaitSeconds{kFinishCompleteDelay};
    callInstance(gm, log(), "GameManager.Levelcomplete", &GameManager::Levelcomplete);
}

sc::Routine OverLapSphere::kinimaticCar() {
    co_await sc::WaitSeconds{kFreezeDelay};
    // A kinematic body no longer responds to forces, so the car stops where it is, even in
    // mid-air.
    if (auto* rb = object().get<sc::RigidBody>()) rb->setKinematic(true);
    co_await sc::WaitSeconds{kFrozenCompleteDelay};
    callInstance(gm, log(), "GameManager.Levelcomplete", &GameManager::Levelcomplete);
}

}  // namespace game
