#pragma once
#include <filesystem>
#include <string>

#include "rewards/daily_reward_settings.hpp"

namespace game {

// The numbers a designer tunes for the splash and the menu scene (data/frontend.json).
struct FrontendSettings {
    // Splash.
    std::string sceneToLoad = "MainMenu";  // the scene the splash loads
    float splashTimetoLoad = 3;            // seconds of game time before that load starts
    // Menu panel switches, seconds of game time each.
    float mainMenuTimeToLoad = 1.5f;
    float carSelectionTimeToLoad = 1.5f;
    float levelSelectionTimeToLoad = 1.5f;
    // The store page the rating buttons open (http or https).
    std::string rateUsUrl;
    // Whether the main menu shows the control that leads to the timed-level hub "Home".
    bool homeSceneButton = false;
    // The level screen shows its tip on every n-th opening (shared count); 0 never.
    int levelTipEvery = 4;
    // The daily reward screen of the menu scene.
    DailyRewardSettings dailyReward;

    // Reads and validates the file. Throws ContentError naming the field on anything
    // missing or out of range; a rate-us address that is not http(s) is refused too.
    static FrontendSettings load(const std::filesystem::path& file);
};

}  // namespace game
