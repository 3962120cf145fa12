#pragma once
#include <functional>

#include "platform/behaviour.hpp"
#include "platform/input.hpp"
#include "platform/random.hpp"

namespace game {

// The time-attack restart of both level kinds: one key held `holdSeconds` of real time (so
// a stray press restarts nothing) loads the level's scene again at once, with the random
// source put back where it stood when this run's scene was built, so that the new run
// starts exactly as a fresh load of this one did (the same layout, the same sky): no
// loading screen, no advert, and the timed level's intro is skipped. The level's own
// Restart buttons keep their flow.
class InstantRestart : public sc::Behaviour {
public:
    // Either held restarts: Backspace, and the pad's Y (whose press alone is the reset to the
    // checkpoint: held on, the run starts again).
    int key = sc::key::Backspace;
    int padKey = sc::key::PadY;
    float holdSeconds = 0.5f;
    // The random source as the scene was built; set by the scene's builder.
    sc::Random::State startRandom;

    // Whether the scene being built now was entered by an instant restart; asked once by
    // the builder (the timed level then skips its intro), which clears it.
    static bool takeRestarted();
    // Restarts now, as a held key does.
    void restartNow();
    float heldFor() const { return held_; }

protected:
    void onFrame() override;

private:
    float held_ = 0;
    bool done_ = false;
    static inline bool restarted_ = false;
};

}  // namespace game
