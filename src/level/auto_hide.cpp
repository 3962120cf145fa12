/*
 * Starts a countdown in real time whenever its object is enabled, then deactivates that object.
 */
#include "level/auto_hide.hpp"

#include "platform/engine.hpp"

namespace game {

void AutoHide::onEnabled() { startRoutine(hideLater()); }

sc::Routine AutoHide::hideLater() {
    co_await sc::WaitRealSeconds{realSeconds};
    object().setActive(false);
}

}  // namespace game
