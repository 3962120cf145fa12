#include "backends/gl/view.hpp"

#include <algorithm>

#include "platform/camera_rig.hpp"

namespace sc::gl {

const Camera* liveCamera(const Engine& engine) {
    const Camera* best = nullptr;
    for (Camera* c : engine.findAll<Camera>())
        if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

float chaseFieldOfView(float cameraDegrees, const Presentation& look) {
    const float widening = look.nitroWidening ? cameraDegrees - kRestingFieldOfView : 0.0f;
    return std::clamp(look.fieldOfView + widening, 20.0f, 150.0f);
}

namespace {

Vec3 chaseFocus(const Object& cameraObject, Vec3 fallback) {
    for (const Object* o = &cameraObject; o; o = o->parent())
        if (const auto* chase = o->get<ChaseCamera>())
            if (const Object* target = chase->target.get()) return target->position();
    return fallback;
}

}  // namespace

ViewPoint ViewSelector::select(const Engine& engine, double realTime) {
    ViewPoint v;
    const Camera* cam = liveCamera(engine);
    if (cam) {
        const Object& o = cam->object();
        v.eye = o.position();
        v.rotation = o.rotation();
        v.fieldOfView = o.get<ChaseCamera>() ? chaseFieldOfView(cam->fieldOfView, engine.presentation) : cam->fieldOfView;
        v.nearZ = std::max(0.05f, cam->nearPlane);
        v.farZ = std::max(v.nearZ + 1, cam->farPlane);
        v.focus = chaseFocus(o, v.eye + v.rotation * Vec3{0, 0, 12});
        v.hasCamera = true;
    }

    const std::vector<VirtualCamera*> live = liveRig(engine);
    double start = -1;
    for (const VirtualCamera* vc : live) start = std::max(start, vc->liveSince());
    // A rig that comes alive again plays its sequence again, unless the option skips all.
    if (live.empty() || start != rigStart_) skipped_ = false;
    rigStart_ = start;
    if (engine.presentation.skipIntro) skipped_ = true;
    VirtualCamera* vc = nullptr;
    if (!skipped_)
        vc = rigShotOnScreen(engine, realTime, cam != nullptr);
    else if (!cam && !live.empty())
        vc = live.back();  // nothing else to show: the last shot stays
    showingRig_ = vc != nullptr;
    if (!vc) return v;
    v.eye = vc->object().position();
    v.rotation = vc->object().rotation();
    v.fieldOfView = vc->fieldOfView;
    if (const Object* target = vc->lookAt.get()) v.focus = target->position();
    v.hasCamera = true;
    return v;
}

}  // namespace sc::gl
