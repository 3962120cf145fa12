/*
 * Creates the objects that scene builders compose, with solidBox layering collision on top of
 * visualObject so that both place and colour things alike. The returned references let callers go
 * on to set a look, tag or rotation.
 */
#include "scenes/scene_objects.hpp"

#include <utility>

#include "platform/physics.hpp"

namespace game {

sc::Object& visualObject(sc::Engine& e, sc::Object* parent, std::string name, sc::Vec3 localPos, sc::Shape shape,
                         sc::Vec3 size, sc::Color color, bool active) {
    sc::Object& o = e.create(std::move(name), parent);
    o.setLocalPosition(localPos);
    o.visual = sc::Visual{shape, size, color};
    if (!active) o.setActive(false);
    return o;
}

sc::Object& solidBox(sc::Engine& e, sc::Object* parent, std::string name, sc::Vec3 localPos, sc::Vec3 size,
                     sc::Color color, int layer) {
    sc::Object& o = visualObject(e, parent, std::move(name), localPos, sc::Shape::Box, size, color);
    // Takes the same size as the visual, so what is seen and what is hit coincide.
    o.add<sc::BoxCollider>(size);
    o.setLayer(layer);
    return o;
}

// Alpha is kept and nothing is clamped: red 0.55 at factor 0.8 gives 0.44, while a factor above 1
// brightens.
sc::Color darker(sc::Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

sc::ParticleSettings particleLook(sc::ParticleSettings::Kind kind, float rate, int burst, float lifetime,
                                  sc::Vec3 direction, float speed, float spread, float size, float gravity,
                                  sc::Color color) {
    sc::ParticleSettings p;
    p.kind = kind, p.rate = rate, p.burst = burst, p.lifetime = lifetime, p.direction = direction, p.speed = speed;
    p.spread = spread, p.size = size, p.gravity = gravity, p.color = color;
    return p;
}

}  // namespace game
