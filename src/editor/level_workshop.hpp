#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "editor/level_file_watch.hpp"
#include "editor/level_store.hpp"
#include "editor/test_drive.hpp"
#include "platform/engine.hpp"

// What the player's own levels need from the running game, provided on the engine
// (`engine.service<LevelWorkshop>()`): where the levels live, the cars to drive them with,
// the watch on their files, and which level the editor or a play of one opens next.
namespace game {

// Names of the scenes of the player's levels.
namespace workshop_scenes {
inline constexpr const char* kMyLevels = "MyLevels";
inline constexpr const char* kEditor = "LevelEditor";
inline constexpr const char* kPlay = "PlayLevel";
}  // namespace workshop_scenes

class LevelWorkshop {
public:
    LevelWorkshop(sc::Engine& engine, std::filesystem::path dataDir, std::shared_ptr<const DriveCars> cars);

    const LevelStore& store() const { return store_; }
    const std::shared_ptr<const DriveCars>& cars() const { return cars_; }
    int carCount() const { return static_cast<int>(cars_->roster.cars.size()); }
    LevelFileWatch& files() { return watch_; }

    // The file the next editor scene opens; empty: a new level.
    std::optional<std::filesystem::path> editFile;
    // The file the next play scene plays.
    std::optional<std::filesystem::path> playFile;
    // Where leaving the editor or a played level goes; empty: the game quits (a run
    // started with --edit or --play-level).
    std::string backScene = workshop_scenes::kMyLevels;
    // The program that checks a level with the autopilot in the background (this game,
    // run as `--play-level FILE --headless`); empty: this process's own executable.
    std::filesystem::path checker;
    // The game's content folder, handed to the check's run.
    std::filesystem::path contentDir;
    // A play of a level hands its car to the autopilot at once (a headless --play-level).
    bool playByAutopilot = false;

    // Opens the editor on `file` (empty: a new level) / plays `file`.
    void edit(sc::Engine& engine, std::optional<std::filesystem::path> file);
    void play(sc::Engine& engine, std::filesystem::path file);
    // Leaves the editor or a played level.
    void back(sc::Engine& engine);

private:
    LevelStore store_;
    std::shared_ptr<const DriveCars> cars_;
    LevelFileWatch watch_;
};

struct GameContent;
// Registers the scenes of the player's levels (MyLevels, LevelEditor, PlayLevel) and
// provides the workshop on the engine.
void registerWorkshopScenes(sc::Engine& engine, const GameContent& content, const std::filesystem::path& dataDir);

}  // namespace game
