#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine.hpp"

// The game's own level files (data/levels/mode<N>.json and timed.json) read again when
// they are saved while the game runs, as a level designer working in a source tree saves
// them: the scenes build from the new levels from then on, and a level scene of that file
// that is running restarts. A file that does not read or validate keeps the old levels,
// and a toast names the file, the line and the field.
namespace game {

struct LevelContents;
class LevelFileWatch;

void watchShippedLevels(sc::Engine& engine, LevelFileWatch& files, const std::filesystem::path& contentDir,
                        std::shared_ptr<LevelContents> contents, std::string rateUsUrl);

}  // namespace game
