#include "platform/ui.hpp"

#include <cmath>

namespace sc {

void Slider::setValue(float v) {
    if (v < minValue) v = minValue;
    if (v > maxValue) v = maxValue;
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    for (size_t i = 0; i < onValueChanged.size(); ++i) onValueChanged[i](v);
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void Button::addListener(std::string description, std::function<void()> call) {
    listeners_.push_back(Listener{std::move(description), std::move(call)});
}

std::string Button::whyNotClickable() const {
    const Object& o = object();
    if (o.destroyed()) return "the button '" + o.path() + "' is destroyed";
    if (!o.activeInHierarchy()) return "the button '" + o.path() + "' is not active in the hierarchy";
    if (!enabled()) return "the button '" + o.path() + "' is disabled";
    if (!interactable) return "the button '" + o.path() + "' is not interactable";
    for (const Object* p = &o; p; p = p->parent())
        for (const Group* g : p->getAll<Group>())
            if (g->enabled() && (!g->interactable || !g->blocksTouches))
                return "the group '" + p->path() + "' does not take touches";
    return {};
}

bool Button::click() {
    if (!whyNotClickable().empty()) return false;
    // A listener may add or remove listeners (or destroy the button): run a copy.
    auto calls = listeners_;
    for (auto& l : calls) l.call();
    return true;
}

}  // namespace sc
