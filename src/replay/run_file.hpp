#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/random.hpp"
#include "platform/time.hpp"
#include "replay/ghost_track.hpp"

namespace game {

// Everything needed to play a level again exactly as it was played, and to check that it
// was: how the level started, what the driver did, and what the world looked like.
struct RunRecord {
    // The inputs of the player's car as the physics step used them, from `tick` on.
    struct CarInputs {
        uint32_t tick = 0;
        float throttle = 0, brake = 0, handbrake = 0, steer = 0;
    };
    // A press or release of a key, seen by the game from the start of frame `frame`.
    struct KeyEvent {
        uint32_t frame = 0;
        int code = 0;
        bool down = false;
    };
    // A button pressed from outside the game's own frame: between frames `frame - 1` and
    // `frame` (a player, the automation), or by the driver in physics tick `tick`.
    struct Click {
        bool inTick = false;
        uint32_t frame = 0;
        uint32_t tick = 0;
        std::string path;
    };
    // A saved setting as it stood when the level started.
    struct Setting {
        std::string key;
        bool text = false;
        int32_t number = 0;
        std::string value;
    };

    RunKey key;
    int car = 0;             // index into the car roster
    std::string scene;       // the scene's name ("mode3", "GamePlay")
    sc::Random::State random;  // the random source as the level's scene was built
    sc::Time::Snapshot time;   // the clocks of the frame loop then
    int64_t clockMillis = 0;   // the device clock then, ms since 1970 (UTC)
    std::vector<uint64_t> physicsState;  // what the physics world carried into the level
    sc::Input::Snapshot input;           // the keys held (and pressed, not yet seen) then
    std::vector<Setting> settings;
    // The menus' choices carried into the level (game::Selections).
    int selectedLevel = 0, selectedMode = 0, vehicleIndex = 0;

    // The result: game seconds from the car's start to the finish, the stunt score (when
    // the level's stunt meter gave one).
    float seconds = 0;
    std::optional<int> score;
    // What the run was driven on (runContentHash: the level's content, the car's tuning,
    // the physics version); none in files older than version 3.
    std::optional<uint64_t> contentHash;
    // The run's time at each checkpoint it passed, in hundredths of a second, in order.
    std::vector<int> splits;

    std::vector<float> frames;  // the real delta of every frame, the scene's building frame first
    std::vector<KeyEvent> keys;
    std::vector<Click> clicks;
    std::vector<CarInputs> inputs;  // only the ticks where something changed
    uint32_t ticks = 0;             // physics ticks of the run
    // The world's fingerprint after every kCheckTicks-th tick (second of game time).
    std::vector<uint64_t> checks;
    GhostTrack ghost;  // the car's pose after every kPoseTicks-th tick

    static constexpr uint32_t kCheckTicks = 50;
    static constexpr uint32_t kPoseTicks = 5;
};

// A run file that cannot be used; the message names what is wrong with it.
class RunFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The format this game writes; it reads every version up to it. Version 1 had no
// keyboard state at the level's start; version 2 no content hash, splits or level number.
inline constexpr uint16_t kRunFileVersion = 3;
// The most checkpoint times a run file holds, and the longest time it may give (an hour).
inline constexpr size_t kMaxSplits = 256;
inline constexpr int kMaxRunCentiseconds = 360'000;

// The file's bytes: "SCRUN" magic, format version, the content, and a 64-bit FNV-1a
// checksum of everything before it (docs/replays.md). An older `version` leaves out what
// that version did not have (for the tests that older files are still read).
std::string encodeRun(const RunRecord& run, uint16_t version = kRunFileVersion);
// Throws RunFileError naming the fault: not a run file, another version, a wrong checksum,
// cut short, or a value out of range.
RunRecord decodeRun(const std::string& bytes);

// Reads and decodes a file; RunFileError names the file and the fault.
RunRecord readRunFile(const std::filesystem::path& file);
// Writes atomically: a temporary file beside it, flushed to disk, renamed over it. Throws
// RunFileError naming the file and the system's reason.
void writeRunFile(const std::filesystem::path& file, const RunRecord& run);


}  // namespace game
