#pragma once
#include <algorithm>
#include <cmath>

#include "platform/behaviour.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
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
// renderer shows. It aims at its look-at target only when asked, by the renderer for the
// shot it is showing: the rig's other shots, and every shot of a headless run, do no work
// from frame to frame.
class VirtualCamera : public Component {
public:
    Ref<Object> lookAt;
    int priority = 10;
    float fieldOfView = 60;  // degrees

    // The rotation that points the shot at its target now (the object's own without a
    // target, or with the target on the shot's own position).
    Quat aimedRotation() const;
    // Turns the object to aimedRotation().
    void aim();
};

// The live virtual camera with the highest priority (first found on a tie), or null.
VirtualCamera* liveVirtualCamera(const Engine& engine);

// ---------------------------------------------------------------- inline implementations

inline float ChaseCamera::fieldOfView() const {
    const Camera* cam = get<Camera>();
    return cam ? cam->fieldOfView : ownFov_;
}

inline void ChaseCamera::setFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) return;
    if (Camera* cam = get<Camera>())
        cam->fieldOfView = degrees;
    else
        ownFov_ = degrees;
}

inline void ChaseCamera::snap() { update(1, 1); }

inline void ChaseCamera::onLateFrame() {
    float dt = time().deltaTime();
    // The player's smoothing stretches the easing time; reduced motion doubles it again.
    const Presentation& look = engine().presentation;
    const float soft = std::max(look.chaseSmoothing, 0.05f) * (look.reducedMotion ? 2.0f : 1.0f);
    auto easing = [dt, soft](float rate) { return rate > 0 && dt > 0 ? 1 - std::exp(-rate / soft * dt) : 0.0f; };
    update(easing(followEasing), easing(turnEasing));
}

inline void ChaseCamera::update(float blendPosition, float blendTurn) {
    Object* t = target.get();
    if (!t) return;
    Object& cam = object();
    Vec3 targetPos = t->position();
    if (view == View::SmoothFollow) {
        // Follow the heading on the ground plane; a car pointing straight up or down (mid
        // flip) keeps the last heading instead of spinning the camera round.
        Vec3 f = t->forward();
        f.y = 0;
        if (f.lengthSquared() > 1e-4f) heading_ = f.normalized();
        const Presentation& look = engine().presentation;
        Vec3 desired = targetPos - heading_ * (distance * look.chaseDistance) + Vec3::up() * (height * look.chaseHeight);
        cam.setPosition(lerp(cam.position(), desired, blendPosition));
    }
    Vec3 aim = targetPos + Vec3::up() * lookHeight - cam.position();
    if (aim.lengthSquared() < 1e-8f) return;
    // A fixed shot (a jump camera) keeps the car in frame from its first frame; only the
    // following view eases its turn. During a jump's slow motion an eased turn would point
    // the shot away from the car for seconds.
    if (view == View::LookAt) blendTurn = 1;
    cam.setRotation(slerp(cam.rotation(), Quat::lookRotation(aim), blendTurn));
}

inline Quat VirtualCamera::aimedRotation() const {
    const Object& o = object();
    const Object* t = lookAt.get();
    if (!t) return o.rotation();
    const Vec3 dir = t->position() - o.position();
    return dir.lengthSquared() < 1e-12f ? o.rotation() : Quat::lookRotation(dir, Vec3::up());
}

inline void VirtualCamera::aim() {
    if (lookAt.get()) object().setRotation(aimedRotation());
}

inline VirtualCamera* liveVirtualCamera(const Engine& engine) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : engine.findAll<VirtualCamera>())
        if (v->isActiveAndEnabled() && (!best || v->priority > best->priority)) best = v;
    return best;
}

}  // namespace sc
