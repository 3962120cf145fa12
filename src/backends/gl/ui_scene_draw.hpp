#pragma once
#include <set>
#include <string>

#include "backends/gl/ui_painter.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace sc::gl {

// What the pointer and the focus do to the buttons' looks this frame.
struct ControlLooks {
    const Button* hovered = nullptr;
    const Button* pressed = nullptr;
    const Button* focused = nullptr;
    bool touchControls = true;  // the on-screen driving controls are drawn
};

// Draws every active element of the UI model in tree order (later on top): images as
// rounded rectangles or their sprites, fill bars, sliders, texts with their rich-text
// styles, groups' opacity, scroll views clipped to their viewport, buttons' states.
// A sprite name the painter does not know is drawn as a plain panel and told once in the
// log (`warned` remembers the names already told).
void drawScene(UiPainter& painter, Engine& engine, const ControlLooks& looks, std::set<std::string>& warned);

// A button that looks disabled: switched off, not interactable, or in a group that is not.
bool looksDisabled(const Button& b);

}  // namespace sc::gl
