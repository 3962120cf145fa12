#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scenes/track_pieces.hpp"

// The arena levels of each mode, read from data/levels/mode1.json ... mode5.json (the
// format is in docs/arena_scenes.md). A file lists every level of its mode, level 1 first,
// each written out piece by piece.
namespace game {

// Levels per mode: the arena controller's unlocking and end-of-mode rules count on these.
int arenaLevelCount(int mode);

// The rival of a versus level: a car of the roster driven along the level's route.
struct OpponentDef {
    int car = 1;        // 0-based index into the roster
    float lane = -3;    // metres right of the centre line (negative: left)
    float pace = 0.95f; // multiplies every speed of the route
};

struct LevelDef {
    int number = 1;  // 1-based
    std::string name;
    float spawnAt = 8;      // metres along the first piece
    float spawnOffset = 0;  // metres right of the centre line
    std::vector<PieceDef> pieces;
    std::optional<OpponentDef> opponent;  // every level of mode 2 has one, no other mode's
};

struct ModeLevels {
    int mode = 1;
    float cruiseSpeed = 22;  // m/s, the route's speed on straight road
    float cornerGrip = 5;    // m/s², the lateral acceleration the route allows in bends
    std::vector<LevelDef> levels;  // exactly arenaLevelCount(mode), level i + 1 at index i

    LayoutOptions layoutOptions(const LevelDef& level) const;
};

// Reads and validates one mode's file. `carCount` is the size of the car roster (opponents
// name a car of it). Throws ContentError naming the file, the field and what was expected.
ModeLevels loadModeLevels(const std::filesystem::path& file, int mode, int carCount);
class JsonReader;
// One piece of a level file's "pieces" list, with its props (any track's format).
PieceDef readLevelPiece(const JsonReader& r);

// contentDir/levels/mode<mode>.json.
std::filesystem::path modeLevelsFile(const std::filesystem::path& contentDir, int mode);

}  // namespace game
