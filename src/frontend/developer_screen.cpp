/*
 * Shows or hides the developer panel from a key combination, and can open it at start.
 */
#include "frontend/developer_screen.hpp"

#include "platform/engine.hpp"

namespace game {

void DeveloperScreen::onStart() {
    if (!openAtStart) return;
    if (sc::Object* p = panel.get()) p->setActive(true);
}

void DeveloperScreen::onFrame() {
    const sc::Input& in = engine().input();
    // The letter uses keyDown, so holding both keys does not flip the panel every frame.
    if (!in.keyHeld(kHeldKey) || !in.keyDown(kPressedKey)) return;
    sc::Object* p = panel.get();
    if (!p) {
        log().warning("DeveloperScreen: the scene has no developer panel");
        return;
    }
    p->setActive(!p->activeSelf());
}

}  // namespace game
