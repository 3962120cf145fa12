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
    s.interactable = false;
    s.setValue(min);
    return s;
}

sc::Object& dialogue(sc::Engine& e, sc::Object* parent, const char* name, float w, float h, const char* title,
                     sc::Color titleColor) {
    sc::Object& backdrop = panel(e, parent, name, at(0, 0, kReferenceWidth, kReferenceHeight), colour::backdrop, false);
    backdrop.add<sc::Modal>();
    sc::Object& box = panel(e, &backdrop, "Box", centred(kReferenceWidth, kReferenceHeight, w, h), colour::dialogue);
    text(e, &box, "Title", at(0, 20, w, 70), title, 48, sc::TextAlign::Center, titleColor);
    return backdrop;
}

sc::Button& keyButton(sc::Engine& e, sc::Object* parent, const char* name, sc::UiRect r, const char* label, int key,
                      const char* keyName) {
    sc::Button& b = button(e, parent, name, r, {1, 1, 1, 0.25f}, label, 30);
    b.object().add<sc::KeyControl>(key);
    b.addListener(std::string("tap key ") + keyName + " (held while touched)", [&e, key] {
        e.input().press(key);
        e.input().release(key);
    });
    return b;
}

sc::Object& stuckCarHint(sc::Engine& e, sc::Object* parent) {
    sc::Text& hint = text(e, parent, "StuckHint", at(390, 250, 500, 64), "Press R to reset", 36, sc::TextAlign::Center,
                          colour::gold);
    hint.object().setActive(false);
    return hint.object();
}

sc::Object& drivingControls(sc::Engine& e, sc::Object* parent, float w, float h) {
    sc::Object& controls = group(e, parent, "ControlPanel", at(0, 0, w, h));
    keyButton(e, &controls, "LeftButton", at(40, 540, 140, 140), "<", sc::key::LeftArrow, "LeftArrow");
    keyButton(e, &controls, "RightButton", at(200, 540, 140, 140), ">", sc::key::RightArrow, "RightArrow");
    keyButton(e, &controls, "BrakeButton", at(920, 560, 150, 120), "BRAKE", sc::key::DownArrow, "DownArrow");
    keyButton(e, &controls, "AccelerateButton", at(1090, 520, 160, 160), "GO", sc::key::UpArrow, "UpArrow");
    keyButton(e, &controls, "HandbrakeButton", at(920, 420, 150, 120), "DRIFT", sc::key::Space, "Space");
    keyButton(e, &controls, "NitroButton", at(1090, 340, 160, 160), "NITRO", sc::key::N, "N");
    return controls;
}

}  // namespace game::ui
