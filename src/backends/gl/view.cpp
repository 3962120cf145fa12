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
        v.fieldOfView = cam->fieldOfView;
        v.nearZ = std::max(0.05f, cam->nearPlane);
        v.farZ = std::max(v.nearZ + 1, cam->farPlane);
        v.focus = chaseFocus(o, v.eye + v.rotation * Vec3{0, 0, 12});
        v.hasCamera = true;
    }

    VirtualCamera* vc = rigShotOnScreen(engine, realTime, cam != nullptr);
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
