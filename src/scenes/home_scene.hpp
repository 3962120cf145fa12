#pragma once

namespace sc {
class Engine;
}

namespace game {

// Object paths of the "Home" scene, the timed levels' hub. Level buttons are
// kLevelButtonPrefix + number ("Canvas/HomePanel/Levels/Level3"), each with a child "Lock".
namespace home_paths {
inline constexpr const char* kHub = "Canvas/HomePanel";
inline constexpr const char* kCoins = "Canvas/HomePanel/Coins/Value";
inline constexpr const char* kLevelButtonPrefix = "Canvas/HomePanel/Levels/Level";
// The bests line under each level button: kLevelBestPrefix + number.
inline constexpr const char* kLevelBestPrefix = "Canvas/HomePanel/Levels/Best";
inline constexpr const char* kBackButton = "Canvas/HomePanel/BackButton";
inline constexpr const char* kLoadingPanel = "Canvas/LoadingPanel";
inline constexpr const char* kLoadingBar = "Canvas/LoadingPanel/LoadingBar";
}  // namespace home_paths

// The hub: title, coin balance, the 20 timed levels in four rows of five (each open one with
// its personal bests under it), a back button.
void buildHomeScene(sc::Engine& engine);

}  // namespace game
