#pragma once
#include <functional>

#include "platform/engine.hpp"

namespace game {

// The developer panel of a scene, hidden, drawn over everything under `canvas`: a modal
// dialogue with one button per DemoADS operation and a Close button, opened by the
// DeveloperScreen it adds to the canvas. `extra` adds the scene's own developer controls
// to the panel's box, below the advert buttons (a 700 x 90 row at y 380 of the box).
sc::Object& buildDeveloperPanel(sc::Engine& e, sc::Object& canvas, const std::function<void(sc::Object& box)>& extra = {});

}  // namespace game
