/*
 * Checks loading and validating the advertising settings. The field tests start from valid(), a
 * complete JSON document, change what they are about and pass it to parseAdSettings, which needs
 * no file. Two more tests go through loadAdSettings to cover reading from disk, one with the
 * shipped file and one with broken JSON. Refusals are ContentErrors, and their text is checked
 * because it has to lead an editor to the field or file at fault.
 */
#include <gtest/gtest.h>

#include "ads/ad_settings.hpp"
#include "core/content_error.hpp"

#include <fstream>

namespace {

using nlohmann::json;

// The baseline must be accepted as it stands, or the refusal cases would fail for the wrong
// reason. useTestAds is false so that the rules about full-screen ids apply, there are two banner
// ids because a simple in-level banner needs entry 1, and frequencyCap is left out to show that it
// is optional.
json valid() {
    return json::parse(R"({
      "privacyPolicyLink": "https://example.org/privacy",
      "screenOrientation": "LandscapeLeft",
      "appOpenAdIds": ["a"], "bannerAdIds": ["b0", "b1"], "interstitalAdIds": ["i0", "i1"],
      "rewardedAdIds": ["r0"], "rectangleAdId": "rect",
      "bannerAdPositionMainMenu": "Bottom", "mainMenuBannerType": "SimpleBanner",
      "gamePlayBannerAdPosition": "Top", "gamePlayBannerType": "SimpleBanner",
      "rectangleAdPosition": "BottomLeft", "useTestAds": false })");
}

TEST(AdSettings, TheShippedFileLoadsWithTestAdsOn) {
    auto s = game::loadAdSettings(game::defaultAdSettingsFile(STUNTCAR_DATA_DIR));
    EXPECT_TRUE(s.useTestAds);
    // One interstitial per three minutes of play, none in the first two.
    EXPECT_EQ(s.frequencyCap.interstitialSeconds, 180);
    EXPECT_EQ(s.frequencyCap.quietStartSeconds, 120);
    EXPECT_GE(s.bannerAdIds.size(), 2u);
    EXPECT_EQ(s.bannerAdIds[0], sc::kTestBannerUnitId);
    EXPECT_EQ(s.gamePlayBannerAdPosition, sc::AdPosition::Top);
}

TEST(AdSettings, ReadsEveryField) {
    auto s = game::parseAdSettings(valid(), "ads.json");
    EXPECT_EQ(s.privacyPolicyLink, "https://example.org/privacy");
    EXPECT_EQ(s.screenOrientation, sc::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(s.interstitalAdIds, (std::vector<std::string>{"i0", "i1"}));
    EXPECT_EQ(s.rectangleAdPosition, sc::AdPosition::BottomLeft);
    EXPECT_EQ(s.mainMenuBannerType, game::BannerAdType::SimpleBanner);
    EXPECT_FALSE(s.useTestAds);
    EXPECT_EQ(s.frequencyCap.interstitialSeconds, 0) << "no cap unless the file sets one";
}

TEST(AdSettings, RefusesWhatARequestWouldTripOverNamingTheField) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* message;
    };
    // In these edits a brace list made up of name and value pairs becomes a JSON object and other
    // lists become arrays. The second case also switches to SmartBanner, which takes the two-id
    // rule out of play so that the one-id rule answers.
    const Case cases[] = {
        {"in-level simple banner without entry 1", [](json& j) { j["bannerAdIds"] = {"b0"}; },
         "ads.json: bannerAdIds: expected at least 2 unit ids"},
        {"no banner id at all", [](json& j) { j["bannerAdIds"] = json::array(); j["gamePlayBannerType"] = "SmartBanner"; },
         "bannerAdIds: expected at least 1 unit id"},
        {"empty interstitial list without test ads", [](json& j) { j["interstitalAdIds"] = json::array(); },
         "interstitalAdIds: expected at least one unit id"},
        {"no rectangle id without test ads", [](json& j) { j["rectangleAdId"] = ""; }, "rectangleAdId"},
        {"empty id", [](json& j) { j["rewardedAdIds"] = {"r0", ""}; }, "rewardedAdIds[1]: expected a non-empty unit id"},
        {"unknown position", [](json& j) { j["rectangleAdPosition"] = "Middle"; },
         "rectangleAdPosition: expected Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight or Center, got 'Middle'"},
        {"unknown banner type", [](json& j) { j["mainMenuBannerType"] = "Huge"; }, "mainMenuBannerType"},
        {"unknown orientation", [](json& j) { j["screenOrientation"] = "Sideways"; }, "screenOrientation"},
        {"not a web address", [](json& j) { j["privacyPolicyLink"] = "file:///etc/passwd"; }, "privacyPolicyLink"},
        {"a misspelt field", [](json& j) { j["interstitialAdIds"] = {"x"}; }, "interstitialAdIds: is not an advertising setting"},
        {"a missing field", [](json& j) { j.erase("useTestAds"); }, "useTestAds: is missing"},
        {"a list that is not a list", [](json& j) { j["appOpenAdIds"] = "a"; }, "appOpenAdIds: expected a list"},
        {"a cap that is not an object", [](json& j) { j["frequencyCap"] = 180; }, "frequencyCap: expected an object"},
        {"a cap of negative seconds", [](json& j) { j["frequencyCap"] = {{"interstitialSeconds", -1}, {"quietStartSeconds", 0}}; },
         "frequencyCap.interstitialSeconds"},
        {"a cap missing its quiet start", [](json& j) { j["frequencyCap"] = {{"interstitialSeconds", 180}}; },
         "frequencyCap.quietStartSeconds"},
        {"a cap with a stray part", [](json& j) { j["frequencyCap"] = {{"interstitialSeconds", 1}, {"quietStartSeconds", 1}, {"rewardedSeconds", 1}}; },
         "frequencyCap.rewardedSeconds: is not part of the frequency cap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json j = valid();
        c.edit(j);
        try {
            game::parseAdSettings(j, "ads.json");
            // Reached only when nothing was thrown; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const game::ContentError& e) {
            // The expected text is a fragment, so cases that give just a field name check where
            // the error points and leave the wording free.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(AdSettings, TestAdsAllowEmptyFullScreenListsButNeverMissingBannerIds) {
    json j = valid();
    j["useTestAds"] = true;
    j["interstitalAdIds"] = json::array();
    j["rewardedAdIds"] = json::array();
    j["appOpenAdIds"] = json::array();
    j["rectangleAdId"] = "";
    EXPECT_NO_THROW(game::parseAdSettings(j, "ads.json"));
    // Still with test ads on, one banner id is refused because the in-level type is a simple
    // banner, which needs two.
    j["bannerAdIds"] = {"b0"};
    EXPECT_THROW(game::parseAdSettings(j, "ads.json"), game::ContentError);
}

TEST(AdSettings, AFileThatIsNotJsonIsNamed) {
    // The stream below is a temporary, closed at the end of its statement, so the text is written
    // out before the load opens the file.
    auto path = std::filesystem::path(STUNTCAR_BINARY_DIR) / "ads_not_json.json";
    { std::ofstream(path) << "{ nope"; }
    try {
        game::loadAdSettings(path);
        ADD_FAILURE() << "accepted";
    } catch (const game::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("ads_not_json.json"), std::string::npos);
    }
    std::filesystem::remove(path);
}

}  // namespace
