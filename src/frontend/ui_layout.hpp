#pragma once
#include <string>

#include "platform/engine.hpp"
#include "platform/ui.hpp"

// Small builders for the interface scenes still write in code (the front end's screens are
// read from data/screens/). Every rectangle is in the 1280x720 reference layout, its (x, y)
// the top-left corner measured from the parent rectangle's top-left corner (anchor 0, 0).
namespace game::ui {

inline constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

inline sc::UiRect at(float x, float y, float w, float h) { return sc::UiRect{x, y, w, h, 0, 0}; }
// A rectangle of the given size centred in a parent of the given size.
inline sc::UiRect centred(float parentW, float parentH, float w, float h) {
    return at((parentW - w) / 2, (parentH - h) / 2, w, h);
}

namespace colour {
inline constexpr sc::Color panel{0.08f, 0.10f, 0.16f, 0.92f};
inline constexpr sc::Color dialogue{0.14f, 0.16f, 0.24f, 0.97f};
inline constexpr sc::Color backdrop{0, 0, 0, 0.6f};
inline constexpr sc::Color primary{0.15f, 0.65f, 0.25f, 1};
inline constexpr sc::Color secondary{0.20f, 0.40f, 0.80f, 1};
inline constexpr sc::Color danger{0.80f, 0.20f, 0.20f, 1};
inline constexpr sc::Color neutral{0.35f, 0.35f, 0.40f, 1};
inline constexpr sc::Color gold{1.0f, 0.80f, 0.15f, 1};
}  // namespace colour

// An object with a rectangle and a backdrop image; `active` false for hidden panels.
sc::Object& panel(sc::Engine& e, sc::Object* parent, std::string name, sc::UiRect r, sc::Color background,
                  bool active = true);
// An object with a rectangle only (a layout group).
sc::Object& group(sc::Engine& e, sc::Object* parent, std::string name, sc::UiRect r);
sc::Text& text(sc::Engine& e, sc::Object* parent, std::string name, sc::UiRect r, std::string content,
               int fontSize = 28, sc::TextAlign align = sc::TextAlign::Center, sc::Color color = sc::Color::white());
// A button with an image; with a non-empty label its first child is the "Label" text.
sc::Button& button(sc::Engine& e, sc::Object* parent, std::string name, sc::UiRect r, sc::Color color,
                   std::string label = {}, int fontSize = 30);
sc::Slider& slider(sc::Engine& e, sc::Object* parent, std::string name, sc::UiRect r, float min, float max,
                   bool wholeNumbers);

// A dialogue over the whole screen, hidden until shown: a dimmed, modal backdrop (while it
// is up only its own controls act) holding a centred w x h box with a title on top.
sc::Object& dialogue(sc::Engine& e, sc::Object* parent, const char* name, float w, float h, const char* title,
                     sc::Color titleColor = sc::Color::white());
}  // namespace game::ui
