#pragma once
#include <utility>
#include <vector>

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
// chase camera, or the finish look-at camera above it). When a camera rig comes alive
// (the start of a level) its virtual cameras play first as an opening sequence, each
// for kShotSeconds of the engine's real time in priority order, then the live camera takes over; the
// rig stays switched on for the game, so showing it for as long as it is live would
// leave the player driving out of sight.
class ViewSelector {
public:
    static constexpr double kShotSeconds = 0.9;

    // Notes which virtual cameras are live at `realTime`: called after every engine frame
    // (frames drawn or not), so a sequence starts when its rig came alive.
    void observe(const Engine& engine, double realTime);
    ViewPoint select(const Engine& engine, double realTime);
    // True while the opening sequence of a rig is on screen.
    bool showingRig() const { return showingRig_; }
    // The player pressed a key: the opening sequence on screen ends (the live camera takes
    // over). The presentation's skipIntro skips every sequence.
    void skipSequence() { skipped_ = showingRig_ || skipped_; }

private:
    // The virtual cameras of the sequence in order, with their scene (addresses are reused).
    std::vector<std::pair<const void*, int>> rig_;
    double rigStart_ = 0;
    bool showingRig_ = false;
    bool skipped_ = false;
};

// The chase camera's field of view at rest, as the levels set it; the nitro widens it.
inline constexpr float kRestingFieldOfView = 60;
// What the player sees through the chase camera: their own field of view, widened by what
// the nitro adds to the camera's (unless they turned that off).
float chaseFieldOfView(float cameraDegrees, const Presentation& look);

// The enabled Camera with the highest depth (the first found on a tie), or null.
const Camera* liveCamera(const Engine& engine);

}  // namespace sc::gl
