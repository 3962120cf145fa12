/*
 * Puts one panel, label or button per call under a given parent and returns a reference, so that a
 * test can go on changing what it made. A button is a panel with a click counter added.
 */
#pragma once
#include <string>

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace sc::test {

// Small builders for interface test scenes (reference coordinates, anchor 0,0).
inline Object& uiPanel(Engine& e, Object* parent, const std::string& name, UiRect r, Color c) {
    Object& o = e.create(name, parent);
    o.rect = r;
    o.add<Image>().color = c;
    return o;
}

inline Text& uiText(Engine& e, Object* parent, const std::string& name, UiRect r, const std::string& s, int size,
                    Color c = Color::white()) {
    Object& o = e.create(name, parent);
    o.rect = r;
    Text& t = o.add<Text>();
    t.text = s;
    t.fontSize = size;
    t.color = c;
    return t;
}

inline Button& uiButton(Engine& e, Object* parent, const std::string& name, UiRect r, Color c, int* clicks) {
    Object& o = uiPanel(e, parent, name, r, c);
    Button& b = o.add<Button>();
    // The listener keeps the bare pointer, so the counter has to outlive the button.
    b.addListener("count", [clicks] { ++*clicks; });
    return b;
}

}  // namespace sc::test
