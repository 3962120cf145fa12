#include "platform/ui.hpp"

#include <cmath>

#include "platform/engine.hpp"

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

ScreenRect screenRect(const Object& o) {
    ScreenRect parent = o.parent() ? screenRect(*o.parent()) : ScreenRect{};
    if (!o.rect) return parent;
    const UiRect& r = *o.rect;
    return {parent.x + r.anchorX * parent.width + r.x, parent.y + r.anchorY * parent.height + r.y, r.width, r.height};
}

namespace {

bool takesTouches(const Object& o) {
    for (const Group* g : o.getAll<Group>())
        if (g->enabled() && !g->blocksTouches) return false;
    return true;
}

// The first object drawn after `button` (later in tree order, so on top of it) whose image
// catches a touch at the point; objects inside the button itself do not count.
const Object* coveringObject(const Object& button, float px, float py) {
    bool passed = false;
    const Object* cover = nullptr;
    auto visit = [&](auto& self, const Object& o) -> void {
        if (cover || !o.activeInHierarchy() || !takesTouches(o)) return;
        if (&o == &button) {
            passed = true;
            return;  // its own children are part of it
        }
        if (passed && o.rect) {
            for (const Image* img : o.getAll<Image>())
                if (img->isActiveAndEnabled() && img->catchesTouches && img->color.a > 0 &&
                    screenRect(o).contains(px, py)) {
                    cover = &o;
                    return;
                }
        }
        for (const Object* c : o.children()) self(self, *c);
    };
    for (const Object* root : button.engine().roots()) visit(visit, *root);
    return cover;
}

}  // namespace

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
    if (o.rect) {
        ScreenRect r = screenRect(o);
        if (const Object* cover = coveringObject(o, r.x + r.width / 2, r.y + r.height / 2))
            return "the button '" + o.path() + "' is covered by '" + cover->path() + "'";
    }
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
