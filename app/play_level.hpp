#pragma once
#include <filesystem>
#include <iosfwd>

#include "host/game_host.hpp"

namespace app {

// Drives the level file by the autopilot headless, from the start line to the finish,
// and prints how it went ("finished in 31.42 s" or "not finished: ..."). Exit status: 0
// finished, 1 not finished, 2 the file cannot be used (the error names the file, the line
// and the field).
int playLevelHeadless(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

// Game time a headless play of a level may take at most, seconds.
inline constexpr double kPlayLevelGiveUpSeconds = 700;

// Runs frames until the level's drive (in the running PlayLevel or LevelEditor scene)
// ends or `maxSeconds` of game time pass. True when it ended.
bool runUntilDriveEnds(game::GameHost& host, double maxSeconds);

}  // namespace app
