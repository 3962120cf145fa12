#pragma once

#include "platform/camera_rig.hpp"
#include "platform/engine.hpp"

namespace sc::gl {

// Where the world is seen from this frame, and what the shot is about.
struct ViewPoint {
    Vec3 eye{0, 2, -8};
    Quat rotation;
    float fieldOfView = 60;  // vertical, degrees
    float nearZ = 0.1f, farZ = 2000;
    Vec3 focus{0, 0, 0};  // where the shadows are sharpest: the car the camera follows
    bool hasCamera = false;
};

// Picks the shot on screen. The live camera is the enabled Camera highest in depth (the
// chase camera, or the finish look-at camera above it); a camera rig that comes alive
// plays its opening sequence first (rigShotOnScreen). The shots aim themselves in the
// game's frames: drawing one moves nothing.
class ViewSelector {
public:
    static constexpr double kShotSeconds = VirtualCamera::kShotSeconds;

    // Called after every engine frame (frames drawn or not). The sequence's timing is the
    // rig's own, so there is nothing to note here any more.
    void observe(const Engine&, double) {}
    ViewPoint select(const Engine& engine, double realTime);
    // True while the opening sequence of a rig is on screen.
    bool showingRig() const { return showingRig_; }
    // The player pressed a key: the opening sequence on screen ends (the live camera takes
    // over). The presentation's skipIntro skips every sequence.
    void skipSequence() { skipped_ = showingRig_ || skipped_; }

private:
    bool showingRig_ = false;
    bool skipped_ = false;
    double rigStart_ = -1;  // when the live rig's last shot came alive
};

// The chase camera's field of view at rest, as the levels set it; the nitro widens it.
inline constexpr float kRestingFieldOfView = 60;
// What the player sees through the chase camera: their own field of view, widened by what
// the nitro adds to the camera's (unless they turned that off).
float chaseFieldOfView(float cameraDegrees, const Presentation& look);

// The enabled Camera with the highest depth (the first found on a tie), or null.
const Camera* liveCamera(const Engine& engine);

}  // namespace sc::gl
