/*
 * Times how long a restart key is held, then reloads the active scene from its starting random
 * state.
 */
#include "level/instant_restart.hpp"

#include <string>

#include "platform/engine.hpp"
#include "platform/time.hpp"

namespace game {

bool InstantRestart::takeRestarted() {
    const bool was = restarted_;
    restarted_ = false;
    return was;
}

void InstantRestart::restartNow() {
    if (done_) return;
    done_ = true;
    sc::Engine& e = engine();
    const std::string scene(e.scenes().activeName());
    log().info("InstantRestart: " + scene + " again from its start");
    e.random().setState(startRandom);
    e.time().setTimeScale(1);
    // Static, so it outlives this object and reaches the next scene's builder.
    restarted_ = true;
    e.scenes().load(scene);
}

void InstantRestart::onFrame() {
    if (done_) return;
    const sc::Input& in = engine().input();
    // Changing from one key to the other without a gap keeps the count.
    if (!in.keyHeld(key) && !in.keyHeld(padKey)) {
        held_ = 0;
        return;
    }
    held_ += time().unscaledDeltaTime();
    if (held_ >= holdSeconds) restartNow();
}

}  // namespace game
