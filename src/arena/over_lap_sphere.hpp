#pragma once
#include "level/nitro_view.hpp"
#include "platform/behaviour.hpp"
#include "platform/camera.hpp"
#include "platform/object.hpp"
#include "platform/vehicle.hpp"

namespace sc {
class ChaseCamera;
}

namespace game {

class GameManager;

// The player car's contact handler: turns tagged volumes and ground into the stunt events
// (jump slow motion and camera shot, finish of either kind, stars, checkpoints, loose
// boxes, path volumes, fail volumes) and pushes a braking car down while it is off the
// ground. On every car object; only the selected, active car runs it.
class OverLapSphere : public sc::Behaviour, public JumpState {
public:
    // The car's own controller; taken from the same object when left empty.
    sc::Ref<sc::CarController> target;
    // The layers the ground probe counts as ground.
    sc::LayerMask IsGround = sc::layerBit(0);  // the default layer until the scene says otherwise

    bool inair = false;       // a jump is in progress (the nitro holds the field of view)
    bool isCompleted = false;  // a finish was crossed; later finishes do nothing
    int camposno = 0;          // next entry of the level's jump camera positions
    // Child 1 of the selected car: replayed at every star collected.
    sc::Ref<sc::Object> starParticles;

    // Radius of the ground probe's sphere (world units), and the downward push per unit
    // of brake input while no ground is under the car (m/s²).
    static constexpr float kProbeRadius = 1.0f;
    static constexpr float kAirBrakePush = 8.0f;
    static constexpr float kJumpTimeScale = 0.3f;
    static constexpr float kJumpTimeoutRealSeconds = 5.0f;

    // The two finish routines.
    sc::Routine BreakAtend(float sec);
    sc::Routine kinimaticCar();

    bool inJump() const override { return inair; }

protected:
    void onEnabled() override;
    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(sc::Collider& other) override;
    void onCollisionEnter(const sc::Collision& collision) override;

private:
    void onJump(sc::Object& volume);
    void onFinish();
    void onFinish2();
    void onBox(sc::Object& volume);
    void onStar(sc::Object& star);
    void onCheckPoint(sc::Object& volume);
    void onGround();
    sc::Routine jumpTimeout();
    sc::ChaseCamera* camController() const;
    sc::Object* camObject() const;

    sc::Ref<sc::Camera> cam;
    sc::Ref<GameManager> gm;
    sc::Ref<sc::RigidBody> body_;  // the car's own, looked up again only when missing
};

}  // namespace game
