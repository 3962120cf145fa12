/*
 * Ties panels and buttons to saved integers and to the enabling of their objects. Two behaviours
 * poll a saved value each frame; the others raise their event lists when the object is shown or
 * hidden.
 */
#include "frontend/panel_behaviours.hpp"

#include <limits>

#include "core/pref_keys.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace game {

void OnEnableDisableButton::onFrame() {
    if (prefs().getInt(prefVariable) != 1) return;
    if (auto* button = object().get<sc::Button>()) button->interactable = false;
}

void OnEnableDisableDialogues::onFrame() {
    if (prefs().getInt(prefVariable) == 1) object().setActive(false);
}

void OnEnableDisableEventHandler::onEnabled() {
    const int32_t saved = prefs().getInt(keys::dialogueShowCounter);
    // The count stays at the int32 maximum once there, since adding 1 would overflow.
    prefs().setInt(keys::dialogueShowCounter, saved == std::numeric_limits<int32_t>::max() ? saved : saved + 1);
    // With counter 3 the dialogue shows at counts 3, 6 and 9; count 4 leaves remainder 1 and shows
    // nothing.
    dialogueShowCounter = prefs().getInt(keys::dialogueShowCounter);
    // A remainder by 0 would be undefined: a counter of 0 simply never shows the dialogue.
    if (counter != 0 && dialogueShowCounter % counter == 0)
        if (sc::Object* d = dialogue.get()) d->setActive(true);
    onEnableEvent.raise();
}

void OnEnableDisableEventHandler::onDisabled() { onDisableEvent.raise(); }

void OnEnableDisableEventHandler::RegisterDesignEvent(const std::string&) {}

void EnableDisabelEventHandler::onEnabled() { onShow.raise(); }
void EnableDisabelEventHandler::onDisabled() { onHide.raise(); }
void EnableDisabelEventHandler::ReportDesignEvent(const std::string&) {}

}  // namespace game
