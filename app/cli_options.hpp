#pragma once
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "replay/ghost_track.hpp"
#include "visible_text.hpp"

// The words of the `stuntcar` command line read into options, and the options that do not
// go together refused, before anything is opened.
namespace app {

struct CliOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool automation = false;
    bool sceneMap = false;
    bool autoplay = false;
    bool developer = false;
    std::optional<std::string> replay;
    // --edit [FILE]: the level editor (on FILE, or a new level); --play-level FILE.
    bool edit = false;
    std::optional<std::string> editFile;
    std::optional<std::string> playLevel;
    bool verify = false;
    bool saveGhosts = false;
    std::optional<game::RunKey> exportLevel;
    std::optional<std::string> exportFile;
    std::optional<std::string> importFile;
    // The first option other than --data-dir, for `prefs`, which takes no other.
    std::optional<std::string> firstRunOption;
    std::optional<std::string> dataDir;
    std::optional<std::string> scene;
    std::optional<uint64_t> seed;
    std::optional<std::string> culture;
    std::optional<sc::SystemTime> clock;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::optional<int> levels;
    std::optional<double> adsCap;
    bool prefs = false;
    std::vector<std::string> prefsArgs;
    // The window.
    std::optional<std::pair<int, int>> windowSize;
    bool fullscreen = false;
    bool noVsync = false;
    bool frameStats = false;
    bool noTouchControls = false;
    std::optional<std::string> quality;
};

// A command line that cannot be run; its message says what was wrong.
class UsageError : public std::exception {
public:
    // Control characters of a bad value are shown as \xNN, never sent raw to a terminal.
    explicit UsageError(const std::string& message) : message_(visibleText(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Reads `args` (the words after the program name). Throws UsageError naming the word or
// the pair of options that is wrong.
CliOptions parseArgs(const std::vector<std::string>& args);

}  // namespace app
