#include "platform/camera_rig.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine.hpp"

namespace sc {

float ChaseCamera::fieldOfView() const {
    const Camera* cam = get<Camera>();
    return cam ? cam->fieldOfView : ownFov_;
}

void ChaseCamera::setFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) return;
    if (Camera* cam = get<Camera>())
        cam->fieldOfView = degrees;
    else
        ownFov_ = degrees;
}

void ChaseCamera::snap() { update(1, 1); }

void ChaseCamera::onLateFrame() {
    float dt = time().deltaTime();
    // The player's smoothing stretches the easing time; reduced motion doubles it again.
    const Presentation& look = engine().presentation;
    const float soft = std::max(look.chaseSmoothing, 0.05f) * (look.reducedMotion ? 2.0f : 1.0f);
    auto easing = [dt, soft](float rate) { return rate > 0 && dt > 0 ? 1 - std::exp(-rate / soft * dt) : 0.0f; };
    update(easing(followEasing), easing(turnEasing));
}

void ChaseCamera::update(float blendPosition, float blendTurn) {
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

Quat VirtualCamera::aimedRotation() const {
    const Object& o = object();
    const Object* t = lookAt.get();
    if (!t) return o.rotation();
    const Vec3 dir = t->position() - o.position();
    return dir.lengthSquared() < 1e-12f ? o.rotation() : Quat::lookRotation(dir, Vec3::up());
}

void VirtualCamera::aim() {
    if (lookAt.get()) object().setRotation(aimedRotation());
}

void VirtualCamera::onEnabled() { liveSince_ = time().unscaledTime(); }

std::vector<VirtualCamera*> liveRig(const Engine& engine) {
    std::vector<VirtualCamera*> live;
    for (VirtualCamera* vc : engine.findAll<VirtualCamera>())
        if (vc->isActiveAndEnabled()) live.push_back(vc);
    std::stable_sort(live.begin(), live.end(), [](auto* a, auto* b) { return a->priority > b->priority; });
    return live;
}

VirtualCamera* rigShotOnScreen(const Engine& engine, double realTime, bool cameraLive) {
    const std::vector<VirtualCamera*> live = liveRig(engine);
    if (live.empty()) return nullptr;
    double start = 0;
    for (const VirtualCamera* vc : live) start = std::max(start, vc->liveSince());
    const size_t shot = static_cast<size_t>(std::max(0.0, realTime - start) / VirtualCamera::kShotSeconds);
    if (shot >= live.size() && cameraLive) return nullptr;
    return live[std::min(shot, live.size() - 1)];
}

VirtualCamera* liveVirtualCamera(const Engine& engine) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : engine.findAll<VirtualCamera>())
        if (v->isActiveAndEnabled() && (!best || v->priority > best->priority)) best = v;
    return best;
}

}  // namespace sc
