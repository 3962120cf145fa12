/*
 * Two independent clocks run on physics ticks, one for throttle applied without getting away from
 * an anchor point, one for lying tipped over, and the hint shows while either has run long enough.
 * Losing the enabled car controller, or being disabled, clears both and hides it. The label is
 * written as the hint goes from hidden to shown, so a binding changed meanwhile appears the next
 * time.
 */
#include "level/stuck_car_hint.hpp"

#include <cmath>

#include "core/key_names.hpp"
#include "core/options.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

namespace game {

void StuckCarHint::onPhysicsTick() {
    if (!car_) car_ = get<sc::CarController>();
    const sc::CarController* car = car_.get();
    // Before the start, after the end and while the car is taken out of play, nothing is
    // the player's to unstick.
    if (!car || !car->enabled()) {
        anchored_ = false;
        heldSeconds_ = tippedFor_ = 0;
        show(false);
        return;
    }
    const float step = engine().time().fixedDeltaTime();
    const sc::Vec3 here = object().position();
    // Distance is measured from the anchor, not the previous tick, so slow creeping adds up: at
    // 0.3 m a tick the fourth tick passes 1 m and restarts the clock.
    if (!anchored_ || sc::distance(here, anchor_) >= stuckDistance) {
        anchor_ = here;
        anchored_ = true;
        heldSeconds_ = 0;
    } else if (std::fabs(car->throttleInput) > 0) {
        // Releasing the throttle pauses this count without clearing it.
        heldSeconds_ += step;
    }
    tippedFor_ = sc::dot(object().up(), sc::Vec3::up()) < tippedCosine ? tippedFor_ + step : 0;
    show(heldSeconds_ >= stuckSeconds || tippedFor_ >= tippedSeconds);
}

void StuckCarHint::onDisabled() {
    anchored_ = false;
    heldSeconds_ = tippedFor_ = 0;
    show(false);
}

std::string StuckCarHint::text() {
    sc::Engine& e = engine();
    const PlayerOptions* options = e.service<PlayerOptions>();
    const Binding reset = options ? options->values.bindings[Action::Reset] : defaultBindings()[Action::Reset];
    const sc::Input& input = e.input();
    if (input.padInUse() && reset.pad != kNoKey) return "Press " + padGlyph(reset.pad, input.padLayout()) + " to reset";
    const int key = reset.keys[0] != kNoKey ? reset.keys[0] : reset.keys[1];
    return key != kNoKey ? "Press " + keyName(key) + " to reset" : keyboardText;
}

void StuckCarHint::show(bool on) {
    sc::Object* shown = hint.get();
    if (!shown) return;
    if (on && !showing_)
        if (auto* label = shown->get<sc::Text>()) label->text = text();
    if (on != showing_ || shown->activeSelf() != on) shown->setActive(on);
    showing_ = on;
}

}  // namespace game
