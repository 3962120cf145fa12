#include "level/stuck_car_hint.hpp"

#include <cmath>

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
    if (!anchored_ || sc::distance(here, anchor_) >= stuckDistance) {
        anchor_ = here;
        anchored_ = true;
        heldSeconds_ = 0;
    } else if (std::fabs(car->throttleInput) > 0) {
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

void StuckCarHint::show(bool on) {
    sc::Object* shown = hint.get();
    if (!shown) return;
    if (on && !showing_)
        if (auto* text = shown->get<sc::Text>()) text->text = engine().input().padInUse() ? padText : keyboardText;
    if (on != showing_ || shown->activeSelf() != on) shown->setActive(on);
    showing_ = on;
}

}  // namespace game
