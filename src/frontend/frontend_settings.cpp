/*
 * Builds the settings from a JSON file section by section, checking values as they are read. A
 * failure leaves by exception, so the caller does not receive a half-filled record.
 */
#include "frontend/frontend_settings.hpp"

#include "core/json_content.hpp"
#include "platform/device.hpp"

namespace game {

FrontendSettings FrontendSettings::load(const std::filesystem::path& file) {
    nlohmann::json doc = JsonReader::parseFile(file);
    JsonReader root(file, doc, "");
    FrontendSettings s;

    JsonReader splash = root.at("splash");
    s.sceneToLoad = splash.string("sceneToLoad");
    // An empty string is still a string, so it needs its own refusal.
    if (s.sceneToLoad.empty()) splash.fail("sceneToLoad", "expected the name of a scene");
    s.splashTimetoLoad = static_cast<float>(splash.number("timetoLoad", 0, 60));

    JsonReader menu = root.at("mainMenu");
    s.mainMenuTimeToLoad = static_cast<float>(menu.number("timeToLoad", 0, 60));
    s.rateUsUrl = menu.string("rateUsUrl");
    if (!sc::Device::isWebAddress(s.rateUsUrl)) menu.fail("rateUsUrl", "expected an http or https address");
    s.homeSceneButton = menu.boolean("homeSceneButton", false);

    s.carSelectionTimeToLoad = static_cast<float>(root.at("carSelection").number("timeToLoad", 0, 60));
    s.levelSelectionTimeToLoad = static_cast<float>(root.at("levelSelection").number("timeToLoad", 0, 60));
    // Zero lies within the accepted range because it turns the tip off.
    s.levelTipEvery = root.integer("levelTipEvery", 4, 0, 1000);
    // The daily reward section is read by its own type, which keeps its rules there.
    s.dailyReward = DailyRewardSettings::read(root.at("dailyReward"));
    return s;
}

}  // namespace game
