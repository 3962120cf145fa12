#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "scenes/track_pieces.hpp"

// The timed levels of the "GamePlay" scene, read from data/levels/timed.json (the format
// is in docs/timed_scenes.md). The file lists all 20 levels, level 1 first, each written
// out piece by piece like the arena's, with the controller's numbers of that level.
namespace game {

inline constexpr int kTimedLevelCount = 20;

struct TimedLevelDef {
    int number = 1;  // 1-based
    std::string name;
    float levelTime = 60;  // seconds allowed
    int life = 0;          // 1: every failure brings the one-more-chance respawn; 0: the watch-video offer
    float spawnAt = 8;     // metres along the first piece
    float spawnOffset = 0; // metres right of its centre line
    std::vector<PieceDef> pieces;
};

struct TimedLevels {
    float cruiseSpeed = 22;
    float cornerGrip = 5;
    float levelCompleteTime = 2.5f;  // real seconds before the results
    float levelFailedTime = 2.5f;    // real seconds before the failure screen
    std::vector<TimedLevelDef> levels;  // exactly kTimedLevelCount, level i + 1 at index i

    LayoutOptions layoutOptions(const TimedLevelDef& level) const;
};

// Reads and validates the file. Throws ContentError naming the file, the field and what
// was expected.
TimedLevels loadTimedLevels(const std::filesystem::path& file);
// contentDir/levels/timed.json.
std::filesystem::path timedLevelsFile(const std::filesystem::path& contentDir);

}  // namespace game
