#pragma once
#include <vector>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/vehicle.hpp"
#include "scenes/track_pieces.hpp"

// The parts of the arena scenes' builder that the timed levels build the same way.
namespace game {

// The car's origin rests about 0.75 m above the road; spawn and respawn points stand a
// little higher and the car settles onto its springs.
inline constexpr float kCarSpawnHeight = 0.9f;

// Road slabs, walls and tagged volumes of a laid-out track, under `track`
// (track_builder.cpp). In a `versus` race a "finish2" line also fails the player when the
// opponent crosses it first.
void buildTrackBlocks(sc::Engine& engine, sc::Object& track, const TrackLayout& layout, bool versus = false);
// One prop (hazard, fan wheel, ...) under `props`, a builder for each kind (prop_builders.cpp).
void buildTrackProp(sc::Engine& engine, sc::Object& props, const PropPlacement& placement);
// The body and cabin a car is seen as (child 0 of the car).
sc::Object& buildCarShell(sc::Engine& engine, sc::Object& car, const sc::CarTuning& tuning, sc::Color color,
                          size_t place);
// The five skies an arena level draws from.
std::vector<sc::SkyMaterial> arenaSkyMaterials();

}  // namespace game
