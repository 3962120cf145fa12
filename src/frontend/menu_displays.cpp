/*
 * Keeps small menu displays in step with saved settings and the current car. The labels and switch
 * marks are rewritten every frame, so a change made by another screen shows without a
 * notification; the stand picks its body only when enabled.
 */
#include "frontend/menu_displays.hpp"

#include <algorithm>

#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "frontend/car_selection_script.hpp"
#include "platform/engine.hpp"

namespace game {

void SwitchMark::refresh() {
    const bool on = isOn ? isOn(prefs()) : prefs().getInt(prefKey) == 0;
    if (sc::Object* m = onMark.get()) m->setActive(on);
    if (sc::Object* m = offMark.get()) m->setActive(!on);
}

void CarNameLabel::onFrame() {
    sc::Text* t = label.get();
    // An empty list must leave here: its last index would be -1, below the clamp's lower bound.
    if (!t || names.empty()) return;
    const int i = std::clamp(Selections::vehicleIndex, 0, static_cast<int>(names.size()) - 1);
    t->text = names[static_cast<size_t>(i)];
}

void CarAdsProgressLabel::refresh() {
    sc::Text* t = label.get();
    if (!t) return;
    const int watched =
        std::clamp(prefs().getInt(keys::carAdsShown(Selections::vehicleIndex)), 0, CarSelectionScript::kAdsToOwn);
    t->text = prefix + " " + std::to_string(watched) + "/" + std::to_string(CarSelectionScript::kAdsToOwn);
}

void StandShowsSelectedCar::onEnabled() {
    if (bodies.empty()) return;
    // A saved 3 shows element 2; a saved 0 gives -1 and is held at element 0.
    const int saved = prefs().getInt(keys::selectedVehicle) - 1;
    const int shown = std::clamp(saved, 0, static_cast<int>(bodies.size()) - 1);
    for (size_t i = 0; i < bodies.size(); ++i)
        if (sc::Object* body = bodies[i].get()) body->setActive(static_cast<int>(i) == shown);
}

// Scaling by the frame time makes a turn at 12 degrees per second take 30 seconds at any frame
// rate.
void StandTurner::onFrame() { object().rotate({0, degreesPerSecond * engine().time().deltaTime(), 0}); }

}  // namespace game
