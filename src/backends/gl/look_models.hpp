#pragma once
#include <vector>

#include "backends/gl/material_textures.hpp"
#include "platform/object.hpp"

namespace sc::gl {

// Meshes the models use beside the primitives of Shape.
enum class ModelMesh : int { Star = 100 };

// One piece of a model: a mesh at a pose in the dressed visual's frame (metres, before the
// object's own scale), with its surface.
struct ModelPart {
    int mesh = 0;  // a Shape or a ModelMesh
    Vec3 position;
    Quat rotation;
    Vec3 size{1, 1, 1};
    Color color = Color::white();
    Material material = Material::None;
    Mapping mapping = Mapping::EveryMetre;
    float glow = 0;   // light of its own, times its colour
    float gloss = 0;  // 0 matt .. 1 a clear-coat's reflection and highlight
};

// What a model shows of the moment: the game's clock (spinning stars, turning flags), the
// state of the car a body belongs to and whether the sky is dark enough for headlights.
struct ModelState {
    float time = 0;
    bool braking = false;
    bool headlights = false;
    bool grounded = true;       // a car's wheels are on the road (its lights pool on it)
    float ground = -0.75f;      // where the road is below a car's middle at rest, m
    float roll = 0, pitch = 0;  // degrees the body leans on its springs
};

// The parts that stand in for a visual of a model look (Star, Gate, hammer and fan parts,
// a car body...). Returns false for looks that are only a material or none at all: the
// primitive is drawn then.
bool dressModel(const Visual& visual, const ModelState& state, std::vector<ModelPart>& out);

// The six bodies of the roster, by a car's place in it.
enum class BodyStyle : uint8_t { Hatchback, SportsCar, Truck, Supercar, MuscleCar, Prototype, Count };

}  // namespace sc::gl
