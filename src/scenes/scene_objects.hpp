#pragma once
#include <string>

#include "platform/engine.hpp"
#include "platform/particles.hpp"

// Small makers of the seen objects the arena's props, cars and cameras are composed of.
namespace game {

// Colours that props and cars share: a star's gold (the star prop, the car's star burst)
// and the steel of posts, frames and hubs.
inline const sc::Color kStarColor{1.0f, 0.85f, 0.1f, 1};
inline const sc::Color kSteelColor{0.55f, 0.57f, 0.60f, 1};

// An object seen as `shape` of `size` and `color` at `localPos` under `parent`; created
// inactive when `active` is false.
sc::Object& visualObject(sc::Engine& e, sc::Object* parent, std::string name, sc::Vec3 localPos, sc::Shape shape,
                         sc::Vec3 size, sc::Color color, bool active = true);

// A box that collides and is seen, on the parent's body (or static without one).
sc::Object& solidBox(sc::Engine& e, sc::Object* parent, std::string name, sc::Vec3 localPos, sc::Vec3 size,
                     sc::Color color, int layer);

// `c` with its red, green and blue scaled by `f`.
sc::Color darker(sc::Color c, float f);

// A look of particles from its numbers, in the order of sc::ParticleSettings.
sc::ParticleSettings particleLook(sc::ParticleSettings::Kind kind, float rate, int burst, float lifetime,
                                  sc::Vec3 direction, float speed, float spread, float size, float gravity,
                                  sc::Color color);

}  // namespace game
