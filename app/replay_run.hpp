#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/memory_prefs.hpp"
#include "replay/run_file.hpp"
#include "replay/run_player.hpp"
#include "host/game_host.hpp"

namespace app {

// A recorded run being played again on a game of its own: an in-memory store filled with
// the run's saved settings (the player's own are never touched, nothing is paid into
// them), the device clock standing where it stood, nothing recorded, no run kept.
struct Replay {
    Replay(const game::RunRecord& run, const std::filesystem::path& contentDir);
    ~Replay();

    game::RunRecord run;
    sc::MemoryPrefs prefs;
    std::unique_ptr<game::GameHost> host;
    std::unique_ptr<game::RunPlayer> player;
};

// What `--replay FILE --headless --verify` reports.
struct ReplayVerdict {
    bool verified = false;
    int seconds = 0;  // whole seconds of game time the run lasted
    int checks = 0;   // seconds compared
    std::optional<int> firstMismatch;
    std::string problem;
};

// Plays the run headless to its end and compares every second.
ReplayVerdict verifyRun(const game::RunRecord& run, const std::filesystem::path& contentDir);
// The verdict as a line for a person: "replay verified: 83 s, 83 checks".
std::string verdictText(const ReplayVerdict& verdict);

}  // namespace app
