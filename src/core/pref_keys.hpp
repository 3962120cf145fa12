#pragma once
#include <array>
#include <string>
#include <string_view>

// Every saved-settings key the game uses, spelled exactly as stored (case matters).
// Integer keys read 0 when absent, text keys read no text; flags are 0 and 1.
namespace game::keys {

// Settings.
inline constexpr std::string_view sound = "sound";          // int: 0 sound on, 1 muted
inline constexpr std::string_view vibration = "vibration";  // int: 0 vibration on, 1 off
inline constexpr std::string_view rateUs = "RateUs";        // int: 1 once the rating prompt was answered/shown
inline constexpr std::string_view firstPlay = "FirstPlay";  // int: 1 after the main menu was first created
// int: 1 the ghost car of the level's best run is shown, 0 hidden; absent reads as shown
// (the one setting whose absence is not 0: read it with ghostCarShown()).
inline constexpr std::string_view ghostCar = "GhostCar";
// text: the window's graphics preset, "low", "medium" or "high"; absent until the first
// windowed start has measured what the machine holds.
inline constexpr std::string_view graphicsQuality = "GraphicsQuality";

// The desktop window's last size and position, "x,y,width,height" in screen units: the
// host's, not the game's (the game never reads it).
inline constexpr std::string_view windowPlacement = "WindowPlacement";

// Timed levels (the "GamePlay" scene).
inline constexpr std::string_view level = "level";  // int: 1-based timed level, 1..20 in play
// int: highest unlocked timed level. The bare stem, with no mode appended: a key of its
// own, distinct from unlockedLevel(1) == "UnlockedLevel1".
inline constexpr std::string_view timedUnlockedLevel = "UnlockedLevel";
inline constexpr std::string_view earning = "Earning";    // int: payout of the last timed level
inline constexpr std::string_view gameOver = "GameOver";  // text: outcome of the last timed level
inline constexpr std::string_view time = "Time";          // int: written 0 on time over

// The texts written to gameOver.
inline constexpr std::string_view gameOverLevelComplete = "LevelComplete";
inline constexpr std::string_view gameOverLevelFailed = "LevelFailed";
inline constexpr std::string_view gameOverTimeUp = "TimeUp";

// Modes and their levels.
inline constexpr std::string_view mode = "mode";                      // int: selected mode 1..5
inline constexpr std::string_view unlockedMode = "unlockedmode";      // int: mode-unlock step 1..4 (lower case)
inline constexpr std::string_view unlockLevelAdd = "unlockleveladd";  // int: 1 once unlock-next-level was used
inline constexpr std::string_view unlockedLevelStem = "UnlockedLevel";
inline constexpr std::string_view levelNoStem = "levelno";

// Cars.
inline constexpr std::string_view selectedVehicle = "SelectedVehicle";  // int: car index + 1
inline constexpr std::string_view carStem = "car";
inline constexpr std::string_view adsShownSuffix = "adsShown";

// Coins.
inline constexpr std::string_view totalEarning = "TotalEarning";  // int: the coin balance

// Daily reward.
inline constexpr std::string_view currentStreak = "currentStreak";      // int: next cell of the grid
inline constexpr std::string_view lastClaimedTime = "lastClaimedTime";  // text: last claim, UTC

// Advertising consent.
inline constexpr std::string_view consentShown = "consentShown";  // int: 1 once the dialogue was shown
inline constexpr std::string_view consent = "Consent";            // int: 1 accepted, 0 declined

// Panel behaviours.
inline constexpr std::string_view dialogueShowCounter = "dialogueShowCounter";  // int: times a counted panel opened

// Every fixed (not composed) key above; the panel behaviours' own keys come from scene data.
inline constexpr std::array<std::string_view, 20> fixedKeys = {
    sound,   vibration,   rateUs,         firstPlay,       level,         timedUnlockedLevel, earning,
    gameOver, time,       mode,           unlockedMode,    unlockLevelAdd, selectedVehicle,   totalEarning,
    currentStreak, lastClaimedTime, consentShown, consent, dialogueShowCounter, ghostCar,
};

namespace detail {
inline std::string compose(std::string_view stem, int number, std::string_view suffix = {}) {
    std::string key(stem);
    key += std::to_string(number);
    key += suffix;
    return key;
}
}  // namespace detail

// Composed keys: the number in plain decimal, no padding, no separator.
// int: highest unlocked level of mode `modeNo` (1..5), e.g. "UnlockedLevel3".
inline std::string unlockedLevel(int modeNo) { return detail::compose(unlockedLevelStem, modeNo); }
// int: 1-based level last started in mode `modeNo` (1..5), e.g. "levelno2".
inline std::string levelNo(int modeNo) { return detail::compose(levelNoStem, modeNo); }
// int: 0 locked, 1 owned, for the 0-based `carIndex`, e.g. "car0".
inline std::string car(int carIndex) { return detail::compose(carStem, carIndex); }
// int: rewarded adverts watched for the 0-based `carIndex`, e.g. "car3adsShown".
inline std::string carAdsShown(int carIndex) { return detail::compose(carStem, carIndex, adsShownSuffix); }

}  // namespace game::keys
