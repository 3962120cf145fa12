/*
 * Names the menu scene's objects by full path and declares the calls that build the scene. A path
 * runs from a root object down through its parents, joined by slashes, so a constant spells out
 * nesting as well as name. The strings are written out separately instead of being composed, so
 * moving or renaming a panel means editing the constants of everything beneath it too. Nothing
 * here checks a path against the built scene, so a mismatch still compiles.
 */
#pragma once
#include <filesystem>

#include "core/car_roster.hpp"
#include "frontend/frontend_settings.hpp"

namespace sc {
// A forward declaration is enough because the builders take the engine by reference; a caller that
// creates one needs the full definition.
class Engine;
}

namespace game {

// Object paths of the menu scene's controls and panels, for the scene map and the
// automation interface. Level buttons are kLevelButtonPrefix + number ("...Content/Level3"),
// mode buttons kModeButtonPrefix + number, the mode picker's kModePickerPrefix + number.
namespace menu_paths {
// Root of every path here except those of the car stand, which is a root of its own.
inline constexpr const char* kCanvas = "Canvas";
// Main menu.
inline constexpr const char* kMainMenu = "Canvas/MainMenuPanel";
inline constexpr const char* kPlayButton = "Canvas/MainMenuPanel/PlayButton";
inline constexpr const char* kSettingsButton = "Canvas/MainMenuPanel/SettingsButton";
// Ends in the same name as the rating prompt's own button, so the last part of a path does not
// identify a control. BackButton, YesButton, NoButton and OkButton also recur under more than one
// panel.
inline constexpr const char* kRateButton = "Canvas/MainMenuPanel/RateButton";
inline constexpr const char* kPrivacyButton = "Canvas/MainMenuPanel/PrivacyButton";
inline constexpr const char* kExitButton = "Canvas/MainMenuPanel/ExitButton";
inline constexpr const char* kHomeButton = "Canvas/MainMenuPanel/HomeButton";
inline constexpr const char* kMyLevelsButton = "Canvas/MainMenuPanel/MyLevelsButton";
// Settings.
inline constexpr const char* kSettings = "Canvas/MainMenuPanel/SettingsPanel";
inline constexpr const char* kSoundButton = "Canvas/MainMenuPanel/SettingsPanel/SoundButton";
inline constexpr const char* kVibrationButton = "Canvas/MainMenuPanel/SettingsPanel/VibrationButton";
inline constexpr const char* kGhostCarButton = "Canvas/MainMenuPanel/SettingsPanel/GhostCarButton";
inline constexpr const char* kSettingsCloseButton = "Canvas/MainMenuPanel/SettingsPanel/CloseButton";
inline constexpr const char* kSettingsOptionsButton = "Canvas/MainMenuPanel/SettingsPanel/OptionsButton";
// Exit dialogue and rating prompt.
inline constexpr const char* kExitDialogue = "Canvas/MainMenuPanel/ExitDialogue";
inline constexpr const char* kExitYesButton = "Canvas/MainMenuPanel/ExitDialogue/YesButton";
inline constexpr const char* kExitNoButton = "Canvas/MainMenuPanel/ExitDialogue/NoButton";
inline constexpr const char* kRateUsPanel = "Canvas/MainMenuPanel/RateUsPanel";
inline constexpr const char* kRateUsRateButton = "Canvas/MainMenuPanel/RateUsPanel/RateButton";
inline constexpr const char* kRateUsLaterButton = "Canvas/MainMenuPanel/RateUsPanel/LaterButton";
// Car selection.
inline constexpr const char* kCarSelection = "Canvas/CarSelectionPanel";
inline constexpr const char* kCarLeftArrow = "Canvas/CarSelectionPanel/LeftArrow";
inline constexpr const char* kCarRightArrow = "Canvas/CarSelectionPanel/RightArrow";
inline constexpr const char* kCarBackButton = "Canvas/CarSelectionPanel/BackButton";
inline constexpr const char* kCarNextButton = "Canvas/CarSelectionPanel/NextButton";
// Parent of the buy and watch-ad buttons, so their paths change with it; the price lies outside
// this group, directly under the car panel.
inline constexpr const char* kCarBuyControls = "Canvas/CarSelectionPanel/BuyControls";
inline constexpr const char* kCarBuyButton = "Canvas/CarSelectionPanel/BuyControls/BuyButton";
inline constexpr const char* kCarWatchAdButton = "Canvas/CarSelectionPanel/BuyControls/WatchAdButton";
inline constexpr const char* kCarPrice = "Canvas/CarSelectionPanel/Price";
inline constexpr const char* kCarCash = "Canvas/CarSelectionPanel/Price/Cash";
// Nested under Coins, a parent that has no constant of its own, and not under Price like the cash
// path.
inline constexpr const char* kCarEarning = "Canvas/CarSelectionPanel/Coins/Earning";
inline constexpr const char* kCarLockedImage = "Canvas/CarSelectionPanel/LockedImage";
inline constexpr const char* kCarName = "Canvas/CarSelectionPanel/CarName";
inline constexpr const char* kSpecAcceleration = "Canvas/CarSelectionPanel/Specs/Acceleration/Bar";
inline constexpr const char* kSpecSpeed = "Canvas/CarSelectionPanel/Specs/Speed/Bar";
inline constexpr const char* kSpecHandling = "Canvas/CarSelectionPanel/Specs/Handling/Bar";
inline constexpr const char* kSpecBrake = "Canvas/CarSelectionPanel/Specs/Brake/Bar";
inline constexpr const char* kUnlockPanel = "Canvas/CarSelectionPanel/UnlockPanel";
inline constexpr const char* kUnlockYesButton = "Canvas/CarSelectionPanel/UnlockPanel/YesButton";
inline constexpr const char* kUnlockNoButton = "Canvas/CarSelectionPanel/UnlockPanel/NoButton";
inline constexpr const char* kInsufficientCashPanel = "Canvas/CarSelectionPanel/InsufficientCashPanel";
inline constexpr const char* kInsufficientOkButton = "Canvas/CarSelectionPanel/InsufficientCashPanel/OkButton";
// Level selection.
inline constexpr const char* kLevelSelection = "Canvas/LevelSelectionPanel";
inline constexpr const char* kLevelBackButton = "Canvas/LevelSelectionPanel/BackButton";
// Append the number through a std::string. Adding an int straight to this pointer only moves it:
// kModeButtonPrefix + 3 points at "vas/LevelSelectionPanel/Modes/Mode".
inline constexpr const char* kModeButtonPrefix = "Canvas/LevelSelectionPanel/Modes/Mode";
inline constexpr const char* kLevelScroll = "Canvas/LevelSelectionPanel/LevelScroll";
// The path for level 1 is also the beginning of the path for level 12, so matching a single level
// means comparing the whole string.
inline constexpr const char* kLevelButtonPrefix = "Canvas/LevelSelectionPanel/LevelScroll/Viewport/Content/Level";
inline constexpr const char* kLevelTip = "Canvas/LevelSelectionPanel/TipDialogue";
inline constexpr const char* kLevelTipOkButton = "Canvas/LevelSelectionPanel/TipDialogue/OkButton";
// Mode picker.
inline constexpr const char* kModePicker = "Canvas/ModeSelectionPanel";
// Ends in the same Modes/Mode as the level panel's prefix; only the panel's name tells the two
// sets apart.
inline constexpr const char* kModePickerPrefix = "Canvas/ModeSelectionPanel/Modes/Mode";
inline constexpr const char* kModePickerBackButton = "Canvas/ModeSelectionPanel/BackButton";
// Loading.
inline constexpr const char* kLoadingPanel = "Canvas/LoadingPanel";
inline constexpr const char* kLoadingBar = "Canvas/LoadingPanel/LoadingBar";
// The car stand.
inline constexpr const char* kStandCars = "CarStand/Cars";  // display models, one child per car
// Sits beside Cars and not inside it, so the children of Cars stay one per car.
inline constexpr const char* kStandParticles = "CarStand/StandParticles";
}  // namespace menu_paths

// Builds the menu scene "MainMenu": main menu, settings, exit dialogue, rating prompt, car
// shop with its stand, level selection, mode picker and loading panel, wired as a level
// designer would, from the front-end settings and the car roster.
void buildMainMenuScene(sc::Engine& engine, const FrontendSettings& settings, const CarRoster& roster);
// The same, reading data/frontend.json and data/cars.json from `contentDir`.
void buildMainMenuScene(sc::Engine& engine, const std::filesystem::path& contentDir);

}  // namespace game
