#pragma once
#include <optional>

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace sc::gl {

// Where an object is on the reference screen with the scroll views' positions applied
// (content under a scroll view moves by its normalised position).
ScreenRect placedRect(const Object& o);
// The part of the object's rect inside every enclosing scroll viewport and the screen.
std::optional<ScreenRect> shownRect(const Object& o);

// What a touch at a reference point reaches: the topmost element that catches touches
// (tree order, later on top), the button it presses (the element or its nearest ancestor
// with a Button, when that button can be pressed now), and the scroll view a drag there
// would move.
struct TouchHit {
    Object* target = nullptr;
    Button* button = nullptr;
    ScrollView* scroll = nullptr;
};
TouchHit touchAt(Engine& engine, float x, float y);

// Moves a scroll view by reference pixels (positive x: towards the right end of the
// content, positive y: towards its bottom), clamped to the content.
void scrollViewBy(ScrollView& view, float dx, float dy);

// An on-screen driving control (it holds a key while touched).
bool isTouchControl(const Object& o);

}  // namespace sc::gl
