#pragma once
#include "platform/engine.hpp"

namespace game {

// The look of a car, composed of simple shapes under `car`: a "Body" of the car's colour
// (returned) with the cabin and its glass, the bumpers, the head and tail lights. `size`
// is the chassis box (width, height, length, metres); the body sits at the car's origin
// and the wheels are the caller's (the car controller's or the car stand's). `place` is the
// car's place in the roster: a windowed renderer draws each place's own body shape.
sc::Object& buildCarModel(sc::Engine& engine, sc::Object& car, sc::Vec3 size, sc::Color color, size_t place);

}  // namespace game
