/*
 * Turns the advertising JSON into a checked AdSettings and stops at the first fault through the
 * reader's fail. loadAdSettings reads the file and hands it to parseAdSettings, which refuses
 * unknown keys first, then reads the fields one by one with oneOf and idList. The checks that span
 * several fields come last, because they need the banner types and useTestAds to be read already.
 * The name tables and the key list are constant, so calls share no changing state.
 */
#include "ads/ad_settings.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "core/json_content.hpp"
#include "platform/device.hpp"

namespace game {

namespace {

// Names must match exactly, case included: "top" is refused.
constexpr std::array<std::pair<const char*, sc::AdPosition>, 7> kPositions{{
    {"Top", sc::AdPosition::Top},
    {"Bottom", sc::AdPosition::Bottom},
    {"TopLeft", sc::AdPosition::TopLeft},
    {"TopRight", sc::AdPosition::TopRight},
    {"BottomLeft", sc::AdPosition::BottomLeft},
    {"BottomRight", sc::AdPosition::BottomRight},
    {"Center", sc::AdPosition::Center},
}};

constexpr std::array<std::pair<const char*, sc::ScreenOrientation>, 5> kOrientations{{
    {"Portrait", sc::ScreenOrientation::Portrait},
    {"PortraitUpsideDown", sc::ScreenOrientation::PortraitUpsideDown},
    {"LandscapeLeft", sc::ScreenOrientation::LandscapeLeft},
    {"LandscapeRight", sc::ScreenOrientation::LandscapeRight},
    {"AutoRotation", sc::ScreenOrientation::AutoRotation},
}};

constexpr std::array<std::pair<const char*, BannerAdType>, 2> kBannerTypes{{
    {"SimpleBanner", BannerAdType::SimpleBanner},
    {"SmartBanner", BannerAdType::SmartBanner},
}};

// A key that parseAdSettings reads must also be listed here, or the unknown-key loop refuses it
// before it is read. Only frequencyCap may be left out of a file.
constexpr std::array<const char*, 14> kFields{
    "frequencyCap",
    "privacyPolicyLink",  "screenOrientation",        "appOpenAdIds",       "bannerAdIds",
    "interstitalAdIds",   "rewardedAdIds",            "rectangleAdId",      "bannerAdPositionMainMenu",
    "mainMenuBannerType", "gamePlayBannerAdPosition", "gamePlayBannerType", "rectangleAdPosition",
    "useTestAds",
};

template <class T, size_t N>
T oneOf(const JsonReader& r, const char* key, const std::array<std::pair<const char*, T>, N>& names) {
    std::string text = r.string(key);
    for (auto& [name, value] : names)
        if (text == name) return value;
    std::string expected;
    // The last name is joined with " or ", the others with commas: the banner table gives
    // "SimpleBanner or SmartBanner", a table of three would give "A, B or C".
    for (size_t i = 0; i < N; ++i) expected += (i ? (i + 1 == N ? " or " : ", ") : "") + std::string(names[i].first);
    // No value is returned after this call, so oneOf relies on fail throwing.
    r.fail(key, "expected " + expected + ", got '" + text + "'");
}

// An empty list passes here. Whether it is acceptable depends on the other settings, so
// parseAdSettings decides that once all fields are read.
std::vector<std::string> idList(const JsonReader& r, const char* key) {
    JsonReader list = r.at(key);
    if (!list.node().is_array()) r.fail(key, "expected a list of unit ids");
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& v = list.node()[i];
        // Names the single entry in the error, for example "rewardedAdIds[2]" for the third id.
        std::string where = std::string(key) + "[" + std::to_string(i) + "]";
        if (!v.is_string() || v.get<std::string>().empty()) r.fail(where, "expected a non-empty unit id");
        out.push_back(v.get<std::string>());
    }
    return out;
}

}  // namespace

// The spellings match kBannerTypes, so the text given here can be read back by oneOf.
const char* toString(BannerAdType type) { return type == BannerAdType::SmartBanner ? "SmartBanner" : "SimpleBanner"; }

// The path serves the error messages; the content comes entirely from the document, so settings
// can be checked without a file on disk.
AdSettings parseAdSettings(const nlohmann::json& document, const std::filesystem::path& file) {
    JsonReader r(file, document, "");
    // This has to come before the loop, since a JSON iterator has a key only when it walks an
    // object.
    if (!document.is_object()) r.fail("", "expected an object of advertising settings");
    for (auto it = document.begin(); it != document.end(); ++it) {
        const std::string& key = it.key();
        if (!key.empty() && key[0] == '_') continue;  // "_comment" and the like
        if (std::find_if(kFields.begin(), kFields.end(), [&](const char* f) { return key == f; }) == kFields.end())
            r.fail(key, "is not an advertising setting");
    }

    AdSettings s;
    s.privacyPolicyLink = r.string("privacyPolicyLink");
    if (!sc::Device::isWebAddress(s.privacyPolicyLink))
        r.fail("privacyPolicyLink", "expected an http or https address without spaces, got '" + s.privacyPolicyLink + "'");
    s.screenOrientation = oneOf(r, "screenOrientation", kOrientations);
    s.appOpenAdIds = idList(r, "appOpenAdIds");
    s.bannerAdIds = idList(r, "bannerAdIds");
    s.interstitalAdIds = idList(r, "interstitalAdIds");
    s.rewardedAdIds = idList(r, "rewardedAdIds");
    s.rectangleAdId = r.string("rectangleAdId");
    s.bannerAdPositionMainMenu = oneOf(r, "bannerAdPositionMainMenu", kPositions);
    s.mainMenuBannerType = oneOf(r, "mainMenuBannerType", kBannerTypes);
    s.gamePlayBannerAdPosition = oneOf(r, "gamePlayBannerAdPosition", kPositions);
    s.gamePlayBannerType = oneOf(r, "gamePlayBannerType", kBannerTypes);
    s.rectangleAdPosition = oneOf(r, "rectangleAdPosition", kPositions);
    // Presence is checked on its own, so each file has to state whether it uses test ads.
    if (!document.contains("useTestAds")) r.fail("useTestAds", "is missing");
    s.useTestAds = r.boolean("useTestAds", true);
    // Without this block both limits keep their default of 0, which means no cap.
    if (r.has("frequencyCap")) {
        const JsonReader cap = r.at("frequencyCap");
        if (!cap.node().is_object()) cap.fail("", "expected an object with interstitialSeconds and quietStartSeconds");
        // Unlike the top level, this object has no exception for names starting with an
        // underscore, so a "_comment" in here is refused.
        for (auto it = cap.node().begin(); it != cap.node().end(); ++it)
            if (it.key() != "interstitialSeconds" && it.key() != "quietStartSeconds")
                cap.fail(it.key(), "is not part of the frequency cap (interstitialSeconds, quietStartSeconds)");
        s.frequencyCap.interstitialSeconds = cap.number("interstitialSeconds", 0, 86400);
        s.frequencyCap.quietStartSeconds = cap.number("quietStartSeconds", 0, 86400);
    }

    // Banners never use the test ids: the menu banner needs entry 0, a simple in-level
    // banner entry 1 (a smart one takes entry 0 too).
    size_t bannerNeeds = s.gamePlayBannerType == BannerAdType::SimpleBanner ? 2 : 1;
    // With a simple in-level banner and a single id, 1 < 2 fails and the message asks for 2 unit
    // ids; with a smart one the same list passes.
    if (s.bannerAdIds.size() < bannerNeeds)
        r.fail("bannerAdIds", "expected at least " + std::to_string(bannerNeeds) + " unit id" +
                                  (bannerNeeds > 1 ? "s (entry 0 for the main menu, entry 1 for levels)" : "") +
                                  ", got " + std::to_string(s.bannerAdIds.size()));
    // With test ads on, the three full-screen lists and the rectangle id may be empty.
    if (!s.useTestAds) {
        // The pairs hold pointers, so the lists are not copied, and their order decides which
        // empty list is reported first.
        for (auto [key, list] : {std::pair{"interstitalAdIds", &s.interstitalAdIds},
                                 std::pair{"rewardedAdIds", &s.rewardedAdIds},
                                 std::pair{"appOpenAdIds", &s.appOpenAdIds}})
            if (list->empty()) r.fail(key, "expected at least one unit id while useTestAds is false");
        if (s.rectangleAdId.empty()) r.fail("rectangleAdId", "expected a unit id while useTestAds is false");
    }
    return s;
}

AdSettings loadAdSettings(const std::filesystem::path& file) { return parseAdSettings(JsonReader::parseFile(file), file); }

std::filesystem::path defaultAdSettingsFile(const std::filesystem::path& dataDir) { return dataDir / "ads.json"; }

}  // namespace game
