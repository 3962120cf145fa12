#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.hpp"

namespace app {

// The kinds of UI element an object is, in this order: "panel", "button", "toggle",
// "slider", "scrollview", "text", "image". A panel is a UI object (one with a rect) right
// under a scene root (the canvas) that is not itself a control or a text; roots are never
// panels. Empty for objects that are none of these.
std::vector<std::string> uiKinds(const sc::Object& object);
bool isPanel(const sc::Object& object);

// Every object of every root, depth first in creation order, inactive ones included.
void forEachObject(const sc::Engine& engine, const std::function<void(sc::Object&)>& visit);

}  // namespace app
