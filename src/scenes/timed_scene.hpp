#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/car_roster.hpp"
#include "platform/behaviour.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle.hpp"
#include "scenes/car_content.hpp"
#include "scenes/timed_level_data.hpp"
#include "stunts/stunt_rules.hpp"

namespace sc {
class Engine;
}

namespace game {

// Object paths of the "GamePlay" scene (docs/timed_scenes.md describes them).
namespace timed_paths {
inline constexpr const char* kController = "GameManagerScript";
inline constexpr const char* kLevel = "Level";
inline constexpr const char* kRespawn = "Level/Respawn";
inline constexpr const char* kCheckpoints = "Level/Checkpoints";
inline constexpr const char* kCars = "Cars";
inline constexpr const char* kVehicleCamera = "VehicleCamera";
inline constexpr const char* kIntroCamera = "IntroCamera";
inline constexpr const char* kFinalCharacter = "FinalCharacter";
inline constexpr const char* kMusic = "BackGroundMusic";
inline constexpr const char* kCanvas = "Canvas";
inline constexpr const char* kNitroVignette = "Canvas/NitroVignette";
inline constexpr const char* kStartAnimator = "Canvas/StartAnimator";
inline constexpr const char* kIntroText = "Canvas/StartAnimator/CountdownText";
// In-level controls and displays.
inline constexpr const char* kGamePanel = "Canvas/GamePanel";
inline constexpr const char* kTimeText = "Canvas/GamePanel/TimeText";
inline constexpr const char* kSpeedText = "Canvas/GamePanel/SpeedText";
inline constexpr const char* kGearText = "Canvas/GamePanel/GearText";
inline constexpr const char* kSpeedOMeter = "Canvas/GamePanel/SpeedOMeter";
inline constexpr const char* kPauseButton = "Canvas/GamePanel/PauseButton";
inline constexpr const char* kResetButton = "Canvas/GamePanel/ResetButton";
inline constexpr const char* kBrakeHint = "Canvas/GamePanel/BrakeHint";
inline constexpr const char* kStuntCallout = "Canvas/GamePanel/StuntCallout";
inline constexpr const char* kControlPanel = "Canvas/GamePanel/ControlPanel";
inline constexpr const char* kNitroButton = "Canvas/GamePanel/ControlPanel/NitroButton";
// Pause.
inline constexpr const char* kPausePanel = "Canvas/PausePanel";
inline constexpr const char* kResumeButton = "Canvas/PausePanel/ResumeButton";
inline constexpr const char* kPauseRestartButton = "Canvas/PausePanel/RestartButton";
inline constexpr const char* kPauseHomeButton = "Canvas/PausePanel/HomeButton";
inline constexpr const char* kPauseHelpButton = "Canvas/PausePanel/HelpButton";
inline constexpr const char* kSoundButton = "Canvas/PausePanel/SoundButton";
inline constexpr const char* kSoundOffLine = "Canvas/PausePanel/SoundButton/OffLine";
inline constexpr const char* kVibrateButton = "Canvas/PausePanel/VibrateButton";
inline constexpr const char* kVibrateOffLine = "Canvas/PausePanel/VibrateButton/OffLine";
// Results.
inline constexpr const char* kCompletePanel = "Canvas/LevelCompletePanel";
inline constexpr const char* kEarningText = "Canvas/LevelCompletePanel/Earning/Value";
inline constexpr const char* kBonusText = "Canvas/LevelCompletePanel/Bonus/Value";
inline constexpr const char* kFinalTimeText = "Canvas/LevelCompletePanel/Time/Value";
inline constexpr const char* kFinalScoreText = "Canvas/LevelCompletePanel/Score/Value";
inline constexpr const char* kStuntScore = "Canvas/LevelCompletePanel/StuntScore";
inline constexpr const char* kNextButton = "Canvas/LevelCompletePanel/NextButton";
inline constexpr const char* kCompleteRestartButton = "Canvas/LevelCompletePanel/RestartButton";
inline constexpr const char* kCompleteHomeButton = "Canvas/LevelCompletePanel/HomeButton";
// Failure and the second chances.
inline constexpr const char* kFailedPanel = "Canvas/LevelFailedPanel";
inline constexpr const char* kFailedText = "Canvas/LevelFailedPanel/Headline";
inline constexpr const char* kFailedRestartButton = "Canvas/LevelFailedPanel/RestartButton";
inline constexpr const char* kFailedHomeButton = "Canvas/LevelFailedPanel/HomeButton";
inline constexpr const char* kOneMoreChancePanel = "Canvas/OneMoreChancePanel";
inline constexpr const char* kWatchVideoPanel = "Canvas/WatchVideoPanel";
inline constexpr const char* kWatchButton = "Canvas/WatchVideoPanel/WatchButton";
inline constexpr const char* kNoThanksButton = "Canvas/WatchVideoPanel/NoThanksButton";
// Rating and loading.
inline constexpr const char* kRateUsPanel = "Canvas/RateUsPanel";
inline constexpr const char* kRateButton = "Canvas/RateUsPanel/RateButton";
inline constexpr const char* kRateLaterButton = "Canvas/RateUsPanel/LaterButton";
inline constexpr const char* kLoadingPanel = "Canvas/LoadingPanel";
inline constexpr const char* kLoadingBar = "Canvas/LoadingPanel/LoadingBar";
inline constexpr const char* kLoadingPercentage = "Canvas/LoadingPanel/Percentage";
}  // namespace timed_paths

// ---------------------------------------------------------------- the builder

// Everything the "GamePlay" scene is built from, read and validated once.
struct TimedContent {
    // Tells loaded contents apart (LevelShelf keys its levels by it); 0 keeps them off it.
    uint64_t id = 0;
    CarRoster roster;
    std::vector<sc::CarTuning> tunings;  // one per roster car
    TimedLevels levels;
    std::vector<TrackLayout> layouts;  // one per level
    std::string rateUsUrl;             // the store page of the rating prompt
    StuntRules stunts;                 // data/stunts.json
};

// Reads data/cars.json, data/levels/timed.json and data/stunts.json under `contentDir`.
// Throws ContentError.
std::shared_ptr<const TimedContent> loadTimedContent(const std::filesystem::path& contentDir,
                                                     const std::string& rateUsUrl);
// The same with the cars and the stunt rules already read.
std::shared_ptr<const TimedContent> loadTimedContent(const std::filesystem::path& contentDir, const std::string& rateUsUrl,
                                                     const CarContent& cars, const StuntRules& stunts);

// Builds the "GamePlay" scene for the timed level that "level" names (1..20; anything else
// is brought into range with a warning): the level's track, every car of the roster
// (inactive), the cameras, the intro, the celebration figure, the sound and the panels,
// with the controller wired to them.
void buildTimedScene(sc::Engine& engine, const TimedContent& content);
// Keeps every timed level's track, props and checkpoints built ahead on the engine's
// LevelShelf, so that a "GamePlay" load builds only the rest of its scene.
void stockTimedLevels(sc::Engine& engine, std::shared_ptr<const TimedContent> content);

// Hands the car of the running timed level to its route driver (or back with `on` false).
// False when no timed level is running.
bool setTimedAutopilot(sc::Engine& engine, bool on);

}  // namespace game
