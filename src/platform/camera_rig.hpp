#pragma once
#include "platform/behaviour.hpp"
#include "platform/object.hpp"

namespace sc {

// The chase camera's controller, on the camera object. In the smooth-follow view it eases
// to a point behind and above its target (along the target's heading) and looks at it;
// in the look-at view it stays where it is and turns towards the target. Runs in the late
// frame tick on game time, so it stands still while the game is paused.
class ChaseCamera : public Behaviour {
public:
    enum class View { SmoothFollow, LookAt };

    Ref<Object> target;
    View view = View::SmoothFollow;
    float distance = 7;       // m behind the target, horizontally
    float height = 2.8f;      // m above the target
    float lookHeight = 0.8f;  // m above the target's origin that the camera aims at
    float followEasing = 4;   // 1/s: the share of the remaining way covered per second (1 − e^−rate·t)
    float turnEasing = 8;     // 1/s, the same for turning

    // Field of view of the Camera on this object, degrees (60 without a Camera).
    float fieldOfView() const;
    void setFieldOfView(float degrees);
    // Jumps to the current view's resting pose at once (after the car was put somewhere new).
    void snap();

protected:
    void onLateFrame() override;

private:
    void update(float blendPosition, float blendTurn);
    float ownFov_ = 60;
    Vec3 heading_ = Vec3::forward();
};

// A virtual camera of the camera rig: turns its object towards its look-at target in the
// late frame tick. The highest `priority` among live ones is the shot a renderer shows.
class VirtualCamera : public Behaviour {
public:
    Ref<Object> lookAt;
    int priority = 10;
    float fieldOfView = 60;  // degrees

protected:
    void onLateFrame() override;
};

// The live virtual camera with the highest priority (first found on a tie), or null.
VirtualCamera* liveVirtualCamera(const Engine& engine);

}  // namespace sc
