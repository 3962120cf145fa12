/*
 * Decides each frame where the world is seen from. ViewSelector::select fills a ViewPoint from the
 * live camera, then lets the virtual camera whose turn it is overwrite the eye, rotation and field
 * of view, while the near and far planes stay the live camera's. observe keeps the sequence's
 * clock by comparing the live rig with the remembered one, and select calls it before reading that
 * clock.
 */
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

// With 75 chosen by the player and the camera at 68 under nitro, the result is 75 + 8 = 83. The
// clamp keeps the angle well inside 0 to 180, where a perspective matrix breaks down.
float chaseFieldOfView(float cameraDegrees, const Presentation& look) {
    const float widening = look.nitroWidening ? cameraDegrees - kRestingFieldOfView : 0.0f;
    return std::clamp(look.fieldOfView + widening, 20.0f, 150.0f);
}

namespace {

// Looks for a chase camera on the object and then on its ancestors. One whose target is gone does
// not end the search.
Vec3 chaseFocus(const Object& cameraObject, Vec3 fallback) {
    for (const Object* o = &cameraObject; o; o = o->parent())
        if (const auto* chase = o->get<ChaseCamera>())
            if (const Object* target = chase->target.get()) return target->position();
    return fallback;
}

}  // namespace

namespace {

std::vector<VirtualCamera*> liveRig(const Engine& engine) {
    std::vector<VirtualCamera*> live;
    for (VirtualCamera* vc : engine.findAll<VirtualCamera>())
        if (vc->isActiveAndEnabled()) live.push_back(vc);
    // Highest priority first. The stable sort leaves equals in the order found, which matters
    // because observe takes a changed order for a new rig.
    std::stable_sort(live.begin(), live.end(), [](auto* a, auto* b) { return a->priority > b->priority; });
    return live;
}

}  // namespace

void ViewSelector::observe(const Engine& engine, double realTime) {
    std::vector<std::pair<const void*, int>> ids;
    for (VirtualCamera* vc : liveRig(engine)) ids.emplace_back(vc, vc->object().sceneHandle());
    if (ids.empty()) {
        // With the rig forgotten, the same cameras count as new when they are switched on again.
        rig_.clear();
    } else if (ids != rig_) {
        // A new rig (or one switched on again): its opening sequence starts now.
        rig_ = std::move(ids);
        rigStart_ = realTime;
        skipped_ = false;
    }
}

ViewPoint ViewSelector::select(const Engine& engine, double realTime) {
    ViewPoint v;
    const Camera* cam = liveCamera(engine);
    if (cam) {
        const Object& o = cam->object();
        v.eye = o.position();
        v.rotation = o.rotation();
        v.fieldOfView = o.get<ChaseCamera>() ? chaseFieldOfView(cam->fieldOfView, engine.presentation) : cam->fieldOfView;
        // The far plane stays at least 1 beyond the near one, so the projection never divides by a
        // zero depth range.
        v.nearZ = std::max(0.05f, cam->nearPlane);
        v.farZ = std::max(v.nearZ + 1, cam->farPlane);
        v.focus = chaseFocus(o, v.eye + v.rotation * Vec3{0, 0, 12});
        v.hasCamera = true;
    }

    observe(engine, realTime);
    const std::vector<VirtualCamera*> live = liveRig(engine);
    if (live.empty()) {
        showingRig_ = false;
        return v;
    }
    // This must follow observe, which clears skipped_ when a new rig appears.
    if (engine.presentation.skipIntro) skipped_ = true;
    // 2.0 s into a rig, 2.0 / 0.9 truncates to shot 2, the third camera. With three cameras, 2.8 s
    // gives 3, past the last, and the sequence is over.
    const size_t shot = skipped_ ? live.size() : static_cast<size_t>(std::max(0.0, realTime - rigStart_) / kShotSeconds);
    // Without a live camera the rig stays on screen after its time, and the min below holds its
    // last shot.
    showingRig_ = shot < live.size() || !cam;
    if (!showingRig_) return v;
    VirtualCamera* vc = live[std::min(shot, live.size() - 1)];
    // Only the shot on screen aims at its target, and only when it is drawn.
    vc->aim();
    v.eye = vc->object().position();
    v.rotation = vc->object().rotation();
    v.fieldOfView = vc->fieldOfView;
    if (const Object* target = vc->lookAt.get()) v.focus = target->position();
    v.hasCamera = true;
    return v;
}

}  // namespace sc::gl
