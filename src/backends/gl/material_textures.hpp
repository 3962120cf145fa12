#pragma once
#include <cstdint>
#include <vector>

#include "platform/object.hpp"

namespace sc::gl {

// The surfaces the track and its props are dressed in, one layer each of a texture array
// made once when the renderer starts. Layer 0 is no texture: the instance's own colour.
enum class Material : uint8_t { None, Asphalt, Kerbs, Chevrons, Plates, Checker, Planks, Stripes, LightPool, Count };

// How a layer is laid on a box: across the road (u from edge to edge, v along it in 8 m
// repeats), in metres (a repeat every 4 m or every metre), or once on each face; Fading
// lays it once on each face as a see-through light whose alpha is the layer's.
enum class Mapping : uint8_t { Across = 1, Every4m = 2, PerFace = 3, EveryMetre = 4, Fading = 5 };

inline constexpr int kMaterialSize = 256;  // texels per side of a layer

// One layer's pixels, RGBA8 in sRGB, kMaterialSize² of them, row by row. Alpha is how much
// the texture shows over the instance's colour (0 lets the colour through: a tinted stripe).
// Made by seeded noise, so every start makes the same pixels.
std::vector<uint8_t> materialPixels(Material material);

// The surface of a look that is only a material on its primitive; None for the others.
Material materialOf(Look look);
Mapping mappingOf(Material material);

// Makes the texture array with every layer and its mipmaps (needs a current GL context).
unsigned makeMaterialTextures();

}  // namespace sc::gl
