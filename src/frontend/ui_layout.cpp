/*
 * Builds interface objects in code: a builder creates a named object under the given parent, sets
 * its rectangle and adds the components it needs. The larger ones reuse the smaller: dialogue is
 * put together from panel and text, and button calls text for its label. Callers get a reference
 * back and do any further wiring themselves.
 */
#include "frontend/ui_layout.hpp"

namespace game::ui {

sc::Object& panel(sc::Engine& e, sc::Object* parent, std::string name, sc::UiRect r, sc::Color background,
                  bool active) {
    sc::Object& o = e.create(std::move(name), parent);
    o.rect = r;
    o.add<sc::Image>().color = background;
    if (!active) o.setActive(false);
    return o;
}

sc::Object& group(sc::Engine& e, sc::Object* parent, std::string name, sc::UiRect r) {
    sc::Object& o = e.create(std::move(name), parent);
    o.rect = r;
    return o;
}

sc::Text& text(sc::Engine& e, sc::Object* parent, std::string name, sc::UiRect r, std::string content, int fontSize,
               sc::TextAlign align, sc::Color color) {
    sc::Object& o = e.create(std::move(name), parent);
    o.rect = r;
    auto& t = o.add<sc::Text>();
    t.text = std::move(content);
    t.fontSize = fontSize;
    t.align = align;
    t.color = color;
    return t;
}

sc::Button& button(sc::Engine& e, sc::Object* parent, std::string name, sc::UiRect r, sc::Color color,
                   std::string label, int fontSize) {
    sc::Object& o = e.create(std::move(name), parent);
    o.rect = r;
    o.add<sc::Image>().color = color;
    auto& b = o.add<sc::Button>();
    // The label is placed relative to the button, so 0, 0 with the button's own size covers it
    // exactly.
    if (!label.empty()) text(e, &o, "Label", at(0, 0, r.width, r.height), std::move(label), fontSize);
    return b;
}

sc::Slider& slider(sc::Engine& e, sc::Object* parent, std::string name, sc::UiRect r, float min, float max,
                   bool wholeNumbers) {
    sc::Object& o = e.create(std::move(name), parent);
    o.rect = r;
    auto& s = o.add<sc::Slider>();
    s.minValue = min;
    s.maxValue = max;
    s.wholeNumbers = wholeNumbers;
    // The player cannot drag it; only code moves the bar.
    s.interactable = false;
    // The limits are set before the value, so the bar starts at its lower end.
    s.setValue(min);
    return s;
}

sc::Object& dialogue(sc::Engine& e, sc::Object* parent, const char* name, float w, float h, const char* title,
                     sc::Color titleColor) {
    sc::Object& backdrop = panel(e, parent, name, at(0, 0, kReferenceWidth, kReferenceHeight), colour::backdrop, false);
    backdrop.add<sc::Modal>();
    // A 600 x 400 box lands at (340, 160): (1280 - 600) / 2 and (720 - 400) / 2.
    sc::Object& box = panel(e, &backdrop, "Box", centred(kReferenceWidth, kReferenceHeight, w, h), colour::dialogue);
    text(e, &box, "Title", at(0, 20, w, 70), title, 48, sc::TextAlign::Center, titleColor);
    return backdrop;
}

}  // namespace game::ui
