/*
 * Each enabling starts a routine that waits, then runs the callback if set.
 */
#include "arena/animation_event.hpp"

#include "platform/engine.hpp"

namespace game {

void AnimationEvent::onEnabled() { startRoutine(fire()); }

sc::Routine AnimationEvent::fire() {
    co_await sc::WaitSeconds{delay};
    if (call) call();
}

}  // namespace game
