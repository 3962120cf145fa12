#pragma once
#include <filesystem>

#include "platform/engine.hpp"

namespace game {

// Registers every scene of the game in build order: 0 boot (advertising and consent),
// 1 splash, then MainMenu, mode1 ... mode5, GamePlay and Home.
void registerGameScenes(sc::Engine& engine, const std::filesystem::path& contentDir);

}  // namespace game
