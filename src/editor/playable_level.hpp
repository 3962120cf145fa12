#pragma once
#include <filesystem>

#include "editor/user_level.hpp"

namespace game {

// Reads a level file and checks that it can be played: a file that reads but fails a
// check is refused as well, the error naming the line of the field concerned. Throws
// LevelFileError.
UserLevel readPlayableLevel(const std::filesystem::path& file, int carCount);

}  // namespace game
