#pragma once

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace sc::gl {

// What a touch at a reference point reaches: the UI model's touch target, the button it
// presses when that button can be pressed now, and the scroll view a drag there moves
// (one the target sits in, or one drawn over the target's own panel).
struct TouchHit {
    Object* target = nullptr;
    Button* button = nullptr;
    ScrollView* scroll = nullptr;
};
TouchHit touchAt(Engine& engine, float x, float y);

// An on-screen driving control (it holds a key while touched).
bool isTouchControl(const Object& o);

}  // namespace sc::gl
