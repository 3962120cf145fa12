#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads.hpp"

namespace game {

enum class BannerAdType {
    SimpleBanner = 0,  // the standard fixed-size banner
    SmartBanner = 1,   // the adaptive banner as wide as the screen
};

// The per-build advertising settings (data/ads.json), as the advertising manager's fields.
struct AdSettings {
    std::string privacyPolicyLink;
    sc::ScreenOrientation screenOrientation = sc::ScreenOrientation::AutoRotation;
    std::vector<std::string> appOpenAdIds;
    std::vector<std::string> bannerAdIds;  // entry 0: main menu, entry 1: levels
    std::vector<std::string> interstitalAdIds;
    std::vector<std::string> rewardedAdIds;
    std::string rectangleAdId;
    sc::AdPosition bannerAdPositionMainMenu = sc::AdPosition::Bottom;
    BannerAdType mainMenuBannerType = BannerAdType::SimpleBanner;
    sc::AdPosition gamePlayBannerAdPosition = sc::AdPosition::Top;
    BannerAdType gamePlayBannerType = BannerAdType::SimpleBanner;
    sc::AdPosition rectangleAdPosition = sc::AdPosition::BottomLeft;
    bool useTestAds = true;
    // How often the advertising network itself lets an interstitial through, as real
    // networks cap a placement: the network's rule, not the manager's (whose requests are
    // answered once the cap ends). Seconds of play; 0 lifts that part of the cap.
    struct FrequencyCap {
        double interstitialSeconds = 0;  // at most one interstitial per this many seconds
        double quietStartSeconds = 0;    // and none in a run's first this many seconds
    } frequencyCap;
};

// Reads and validates a settings file; throws ContentError naming the file, the field and
// what was expected. Every list entry a request will need must be there: a simple in-level
// banner needs two banner ids; with useTestAds off each full-screen list needs an id and
// the rectangle needs its id.
AdSettings loadAdSettings(const std::filesystem::path& file);
AdSettings parseAdSettings(const nlohmann::json& document, const std::filesystem::path& file);

// The settings file shipped with the game.
std::filesystem::path defaultAdSettingsFile(const std::filesystem::path& dataDir);

const char* toString(BannerAdType type);

}  // namespace game
