#pragma once
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "replay/ghost_track.hpp"

namespace app {

// A level as the player names it: "3-10" (mode 3, level 10), "timed-7"; none for a level
// there is not.
std::optional<game::RunKey> parseRunLevel(const std::string& text);

// `--export-run LEVEL FILE`: writes the player's best run of the level (kept in
// `dataDir`/ghosts/) to FILE, to share. 0 done, 1 when no run of it is kept or FILE cannot
// be written.
int exportRun(const game::RunKey& level, const std::filesystem::path& file, const std::filesystem::path& dataDir,
              std::ostream& out, std::ostream& err);

// `--import-run FILE`: checks a shared run (a sound file, driven on this game's content) and
// makes it the ghost to race on its level, named after the file; the player's own best and
// its run are never touched. 0 done, 2 when the file is refused, 1 when it cannot be kept.
int importRun(const std::filesystem::path& file, const std::filesystem::path& dataDir,
              const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err);

}  // namespace app
