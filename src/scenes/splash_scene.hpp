#pragma once
#include <filesystem>

#include "frontend/frontend_settings.hpp"

namespace sc {
class Engine;
}

namespace game {

// Object paths of the splash scene, for the scene map and the automation interface.
namespace splash_paths {
inline constexpr const char* kSplash = "Splash";
inline constexpr const char* kLoadingBar = "Canvas/SplashPanel/LoadingBar";
inline constexpr const char* kLoadingPercentage = "Canvas/SplashPanel/LoadingPercentage";
}  // namespace splash_paths

// Builds the splash scene (build index 1): the logo, a progress bar with its percentage,
// the scene's sound-effect player and the Splash loader set from the front-end settings.
void buildSplashScene(sc::Engine& engine, const FrontendSettings& settings);
// The same, reading data/frontend.json from `contentDir` (throws ContentError when invalid).
void buildSplashScene(sc::Engine& engine, const std::filesystem::path& contentDir);

}  // namespace game
