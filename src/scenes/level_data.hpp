#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scenes/track_pieces.hpp"

// The arena levels of each mode, read from data/levels/mode1.json ... mode5.json (the
// format is in docs/arena_scenes.md). A file lists its hand-made levels first; the level
// numbers after them are made by a deterministic generator from the same pieces, with
// difficulty rising with the level number, so every level number of the mode exists.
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
    bool generated = false;
    float spawnAt = 8;      // metres along the first piece
    float spawnOffset = 0;  // metres right of the centre line
    std::vector<PieceDef> pieces;
    std::optional<OpponentDef> opponent;  // every level of mode 2 has one, no other mode's
};

// How the generator fills the level numbers after the hand-made ones.
struct GeneratorDef {
    unsigned seed = 1;
    enum class Finish { Brake, Flight, Alternate } finish = Finish::Brake;
    std::vector<std::string> hazards;  // prop types it may place: "hammer", "pendulum", "liftFan", "sweepFan", "rotor"
    bool turns = true;
    float maxGap = 14;                         // metres, reached at the mode's last level
    float paceFrom = 0.85f, paceTo = 1.0f;     // opponent pace at the first and the last level
};

struct ModeLevels {
    int mode = 1;
    float cruiseSpeed = 22;  // m/s, the route's speed on straight road
    float cornerGrip = 5;    // m/s², the lateral acceleration the route allows in bends
    std::vector<LevelDef> levels;  // exactly arenaLevelCount(mode), level i + 1 at index i
    GeneratorDef generator;

    LayoutOptions layoutOptions(const LevelDef& level) const;
};

// Reads one mode's file and fills the generated levels. `carCount` is the size of the car
// roster (opponents name a car of it). Throws ContentError naming the file, the field and
// what was expected.
ModeLevels loadModeLevels(const std::filesystem::path& file, int mode, int carCount);
// contentDir/levels/mode<mode>.json.
std::filesystem::path modeLevelsFile(const std::filesystem::path& contentDir, int mode);

// The generated level `number` of a mode: the same pieces every time for the same seed.
LevelDef generateLevel(int mode, int number, const GeneratorDef& generator, int carCount);

}  // namespace game
