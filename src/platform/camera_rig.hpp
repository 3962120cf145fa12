#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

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

inline void VirtualCamera::onEnabled() { liveSince_ = time().unscaledTime(); }

inline std::vector<VirtualCamera*> liveRig(const Engine& engine) {
    std::vector<VirtualCamera*> live;
    for (VirtualCamera* vc : engine.findAll<VirtualCamera>())
        if (vc->isActiveAndEnabled()) live.push_back(vc);
    std::stable_sort(live.begin(), live.end(), [](auto* a, auto* b) { return a->priority > b->priority; });
    return live;
}

inline VirtualCamera* rigShotOnScreen(const Engine& engine, double realTime, bool cameraLive) {
    const std::vector<VirtualCamera*> live = liveRig(engine);
    if (live.empty()) return nullptr;
    double start = 0;
    for (const VirtualCamera* vc : live) start = std::max(start, vc->liveSince());
    const size_t shot = static_cast<size_t>(std::max(0.0, realTime - start) / VirtualCamera::kShotSeconds);
    if (shot >= live.size() && cameraLive) return nullptr;
    return live[std::min(shot, live.size() - 1)];
}

inline VirtualCamera* liveVirtualCamera(const Engine& engine) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : engine.findAll<VirtualCamera>())
        if (v->isActiveAndEnabled() && (!best || v->priority > best->priority)) best = v;
    return best;
}

}  // namespace sc
