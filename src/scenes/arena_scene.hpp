#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level/route_driver.hpp"
#include "core/car_roster.hpp"
#include "platform/behaviour.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle.hpp"
#include "scenes/car_content.hpp"
#include "scenes/level_data.hpp"
#include "stunts/stunt_rules.hpp"

namespace sc {
class Engine;
}

namespace game {

// Object paths of the arena scenes' controls and panels, for the scene map and the
// automation interface (docs/arena_scenes.md lists them with what each control does).
// Levels are kLevelPrefix + number ("Levels/Level3"), cars kCarPrefix + index + "_" + name.
namespace arena_paths {
inline constexpr const char* kGameManager = "GameManager";
inline constexpr const char* kLevels = "Levels";
inline constexpr const char* kLevelPrefix = "Levels/Level";
inline constexpr const char* kCars = "Cars";
inline constexpr const char* kChaseCamera = "ChaseCamera";
inline constexpr const char* kFinishLookAtCamera = "ChaseCamera/FinishLookAtCamera";
inline constexpr const char* kNitroEffect = "ChaseCamera/NitroEffect";
inline constexpr const char* kFinishEffect = "ChaseCamera/FinishEffect";
inline constexpr const char* kCameraRig = "CameraRig";
inline constexpr const char* kMusic = "MusicBg";
inline constexpr const char* kSoundEffects = "SoundEffects";
inline constexpr const char* kCanvas = "Canvas";
// Heads-up display.
inline constexpr const char* kHud = "Canvas/HUD";
inline constexpr const char* kPauseButton = "Canvas/HUD/PauseButton";
inline constexpr const char* kResetButton = "Canvas/HUD/ResetButton";
inline constexpr const char* kPositionText = "Canvas/HUD/PositionText";  // mode2 only
inline constexpr const char* kCountdownText = "Canvas/HUD/CountdownText";  // mode2 only
inline constexpr const char* kBrakeHint = "Canvas/HUD/BrakeHint";
inline constexpr const char* kNitroVignette = "Canvas/NitroVignette";
// Driving controls.
inline constexpr const char* kControlPanel = "Canvas/ControlPanel";
inline constexpr const char* kLeftButton = "Canvas/ControlPanel/LeftButton";
inline constexpr const char* kRightButton = "Canvas/ControlPanel/RightButton";
inline constexpr const char* kBrakeButton = "Canvas/ControlPanel/BrakeButton";
inline constexpr const char* kAccelerateButton = "Canvas/ControlPanel/AccelerateButton";
inline constexpr const char* kHandbrakeButton = "Canvas/ControlPanel/HandbrakeButton";
inline constexpr const char* kNitroButton = "Canvas/ControlPanel/NitroButton";
// Pause.
inline constexpr const char* kPausePanel = "Canvas/PausePanel";
inline constexpr const char* kPauseResumeButton = "Canvas/PausePanel/ResumeButton";
inline constexpr const char* kPauseRestartButton = "Canvas/PausePanel/RestartButton";
inline constexpr const char* kPauseHomeButton = "Canvas/PausePanel/HomeButton";
inline constexpr const char* kPauseHelpButton = "Canvas/PausePanel/HelpButton";
// Level complete.
inline constexpr const char* kCompletePanel = "Canvas/LevelCompletePanel";
inline constexpr const char* kCompleteCoins = "Canvas/LevelCompletePanel/TotalCoins/Value";
inline constexpr const char* kCompleteNextButton = "Canvas/LevelCompletePanel/NextButton";
inline constexpr const char* kCompleteRestartButton = "Canvas/LevelCompletePanel/RestartButton";
inline constexpr const char* kCompleteHomeButton = "Canvas/LevelCompletePanel/HomeButton";
// Level failed.
inline constexpr const char* kFailedPanel = "Canvas/LevelFailedPanel";
inline constexpr const char* kFailedRestartButton = "Canvas/LevelFailedPanel/RestartButton";
inline constexpr const char* kFailedHomeButton = "Canvas/LevelFailedPanel/HomeButton";
// Second chance.
inline constexpr const char* kRewardedPanel = "Canvas/RewardedPanel";
inline constexpr const char* kRewardedBar = "Canvas/RewardedPanel/CountdownBar";
inline constexpr const char* kRewardedWatchButton = "Canvas/RewardedPanel/WatchVideoButton";
inline constexpr const char* kRewardedNoButton = "Canvas/RewardedPanel/NoThanksButton";
// Loading.
inline constexpr const char* kLoadingPanel = "Canvas/LoadingPanel";
inline constexpr const char* kLoadingBar = "Canvas/LoadingPanel/LoadingBar";
// Versus (mode2 only).
inline constexpr const char* kVsPanel = "Canvas/VsPanel";
inline constexpr const char* kVsOkButton = "Canvas/VsPanel/OkButton";
// The developer panel: never shown by a player's screen; Left Shift + D or --developer opens it.
inline constexpr const char* kDebugPanel = "Canvas/DebugPanel";
inline constexpr const char* kDeletePrefsButton = "Canvas/DebugPanel/Box/DeletePrefsButton";
}  // namespace arena_paths

// ---------------------------------------------------------------- scene-side helpers

// The route of a level for the player's lane, kept on the level object for the autopilot.
class LevelRoute : public sc::Component {
public:
    std::vector<RoutePoint> waypoints;
    // Whether its level was ever active: one never played can be shown again as it stands.
    bool everActive() const { return everActive_; }

protected:
    void onCreated() override { everActive_ = true; }

private:
    bool everActive_ = false;
};

// ---------------------------------------------------------------- the builder

// Everything an arena scene is built from, read and validated once.
struct ArenaContent {
    // Tells loaded contents apart (LevelShelf keys its levels by it); 0, as in a content
    // put together by hand, keeps its levels off the shelf.
    uint64_t id = 0;
    CarRoster roster;
    std::vector<sc::CarTuning> tunings;  // one per roster car
    ModeLevels levels;
    std::vector<TrackLayout> layouts;  // one per level, as levels.levels
    StuntRules stunts;                 // data/stunts.json
};

// Reads data/cars.json, data/stunts.json and data/levels/mode<mode>.json under `contentDir`. Throws
// ContentError naming the file, the field and what was expected.
std::shared_ptr<const ArenaContent> loadArenaContent(const std::filesystem::path& contentDir, int mode);
// The same with the cars and the stunt rules already read (the game reads them once for
// every scene).
std::shared_ptr<const ArenaContent> loadArenaContent(const std::filesystem::path& contentDir, int mode,
                                                     const CarContent& cars, const StuntRules& stunts);

// Builds the arena scene "mode<mode>": every level of the mode (inactive), every car of the
// roster (inactive), the skies, the cameras, the sound and the panels, wired as a level
// designer would. The arena controller picks the level and the car when the scene starts.
void buildArenaScene(sc::Engine& engine, int mode, const ArenaContent& content);
// The same, reading the content first (throws ContentError on bad data).
void buildArenaScene(sc::Engine& engine, int mode, const std::filesystem::path& contentDir);
// A builder for the scene registry: reads and validates the content now, so bad data
// stops the game at start-up, and builds from it on every load.
sc::SceneBuilder arenaSceneBuilder(int mode, const std::filesystem::path& contentDir);
// Level `index` of the content, inactive, under `parent` (a root of the running scene when
// null): the level objects of an arena scene, built ahead of it by the LevelShelf.
sc::Object& buildArenaLevel(sc::Engine& engine, int mode, const ArenaContent& content, size_t index,
                            sc::Object* parent);
// Keeps every level of the content built ahead on the engine's LevelShelf.
void stockArenaLevels(sc::Engine& engine, int mode, std::shared_ptr<const ArenaContent> content);

// Hands the player's car of the running level (arena or timed) to its RouteDriver on the
// level's route (or back to the player with `on` false). False when no level is running.
bool setAutopilot(sc::Engine& engine, bool on);

}  // namespace game
