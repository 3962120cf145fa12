#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/camera.hpp"
#include "platform/object.hpp"
#include "platform/time.hpp"

namespace sc {

// The chase camera's controller, on the camera object. In the smooth-follow view it eases
// to a point behind and above its target (along the target's heading) and looks at it;
// in the look-at view it stays where it is and keeps the target in the middle of the shot. Runs in the late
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

// A virtual camera of the camera rig. The highest `priority` among live ones is the shot a
// renderer shows. It keeps aiming at its look-at target in the late frame tick, in every
// run, drawn or not: what a shot looks at is the game's, and a headless picture of a frame
// shows the same shot as the window's.
class VirtualCamera : public Behaviour {
public:
    Ref<Object> lookAt;
    int priority = 10;
    float fieldOfView = 60;  // degrees

    // A rig that comes alive (the start of a level) plays its shots first as an opening
    // sequence, each for this many seconds of the engine's real time in priority order.
    static constexpr double kShotSeconds = 0.9;

    // The rotation that points the shot at its target now (the object's own without a
    // target, or with the target on the shot's own position).
    Quat aimedRotation() const;
    // Turns the object to aimedRotation().
    void aim();
    // The engine's real time at which this shot last came alive.
    double liveSince() const { return liveSince_; }

protected:
    void onEnabled() override;
    void onLateFrame() override { aim(); }

private:
    double liveSince_ = 0;
};

// The live virtual camera with the highest priority (first found on a tie), or null.
VirtualCamera* liveVirtualCamera(const Engine& engine);

// The live virtual cameras in the order of the opening sequence (highest priority first).
std::vector<VirtualCamera*> liveRig(const Engine& engine);
// The rig's shot on screen at the engine's real time `realTime`: the opening sequence's
// shot of that moment, counted from when the last of the live shots came alive; after the
// sequence the live camera takes over (the rig stays switched on for the game, so showing
// it for as long as it is live would leave the player driving out of sight), unless there
// is none (`cameraLive` false), when the last shot stays. Null when no shot is on screen.
VirtualCamera* rigShotOnScreen(const Engine& engine, double realTime, bool cameraLive);

}  // namespace sc
