/*
 * Plays the real game through its screens, from the consent dialog to the menus and, in one test,
 * on into an arena. A GameHost runs on an in-memory store, a fake clock and a fixed frame time, so
 * nothing depends on the machine's own time or saved settings. The tests step frames until a
 * screen is up, press controls by their path, and then check labels, saved values and the loaded
 * scene. Adverts can come up between steps, so they are closed before the next press.
 */
#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "stunts/medal_book.hpp"

#include "backends/adsim/ad_sim.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "scenes/arena_scene.hpp"
#include "scenes/boot_scene.hpp"
#include "host/game_host.hpp"
#include "scenes/main_menu_scene.hpp"
#include "scenes/splash_scene.hpp"
#include "stunts/personal_bests.hpp"

namespace {

namespace menu = game::menu_paths;
namespace keys = game::keys;

// The whole game from its first scene, pressed through as a player would on a first start.
class FrontendRun : public ::testing::Test {
protected:
    // Declared before the host, which holds a pointer to it: members are destroyed in reverse
    // order, so the store outlives the game that uses it.
    sc::MemoryPrefs prefs;
    std::unique_ptr<game::GameHost> host;

    void SetUp() override {
        // The selections are static and would otherwise carry a car or level over from an earlier
        // test in the same process.
        game::Selections::reset();
        game::GameOptions o;
        o.contentDir = STUNTCAR_DATA_DIR;
        o.prefsOverride = &prefs;
        o.fakeClockStart = sc::SystemTime{std::chrono::seconds{1718463845}};
        o.culture = "en-US";
        // 1/64 is exact in binary, so adding up frame times brings no rounding error.
        o.frameTime = 1.0f / 64.0f;
        host = std::make_unique<game::GameHost>(o);
        host->start();
    }
    sc::Engine& engine() { return host->engine(); }
    std::string scene() { return engine().scenes().activeName(); }

    // Tests the condition before each frame, so one that already holds costs no frame. The limit
    // is in the engine's unscaled time, which goes on even if the game pauses its own. A failed
    // ASSERT leaves just this helper, and the calling test runs on.
    void runUntil(const std::function<bool()>& done, const std::string& what, double maxSeconds = 30) {
        double start = engine().time().unscaledTime();
        while (!done() && engine().time().unscaledTime() - start < maxSeconds) engine().frame();
        ASSERT_TRUE(done()) << "not reached within " << maxSeconds << " s: " << what;
    }
    bool shown(const char* path) {
        sc::Object* o = engine().find(path);
        // A missing object counts as not shown, so this can be asked before the scene that holds
        // it is loaded.
        return o && o->activeInHierarchy();
    }
    // A player's press: only a control that is on screen and takes touches.
    void tap(const std::string& path) {
        sc::Object* o = engine().find(path);
        ASSERT_NE(o, nullptr) << path;
        sc::Button* b = o->get<sc::Button>();
        ASSERT_NE(b, nullptr) << path;
        // The reason is compared with an empty string, so a refused press prints why the control
        // can't be clicked.
        ASSERT_EQ(b->whyNotClickable(), "") << path;
        ASSERT_TRUE(b->click());
    }
    // Any advert that came up is closed, as a player would.
    void closeAdverts() {
        while (host->adSim().shown()) host->adSim().closeShown();
    }
};

// Personal bests beside each open level of the mode shown, none beside a locked one.
TEST_F(FrontendRun, TheLevelScreenShowsTheBestsOfEachOpenLevel) {
    // Written after the host has started but before the test runs its first frame. In mode 1
    // levels 1 and 2 are open and level 3 is locked; in mode 2 level 1 is open.
    prefs.setInt(keys::unlockedLevel(1), 2);
    prefs.setInt(keys::unlockedLevel(2), 1);
    prefs.setInt(keys::unlockedMode, 1);
    prefs.setInt(game::best_keys::score(1, 1), 1200);
    // Times are kept in hundredths of a second: 8345 is 83.45 s, shown as 1:23.45, and 4250 is
    // shown as 0:42.50.
    prefs.setInt(game::best_keys::time(1, 1), 8345);
    prefs.setInt(game::best_keys::time(1, 2), 4250);
    prefs.setInt(game::best_keys::score(1, 3), 999);  // a locked level's bests stay hidden
    prefs.setInt(game::best_keys::score(2, 1), 77);
    // Medals the same way, and their totals on the main menu.
    prefs.setInt(game::medal_keys::medal(1, 1), 3);
    // The values are 1 for bronze, 2 for silver and 3 for gold.
    prefs.setInt(game::medal_keys::medal(1, 2), 1);
    prefs.setInt(game::medal_keys::medal(1, 3), 2);
    prefs.setInt(game::medal_keys::medal(2, 1), 2);
    runUntil([&] { return shown(game::boot_paths::kConsentDialog); }, "the consent dialog");
    tap(game::boot_paths::kAcceptButton);
    runUntil([&] { return scene() == "MainMenu"; }, "the menu", 60);
    closeAdverts();
    if (shown(menu::kRateUsPanel)) tap(menu::kRateUsLaterButton);
    // One gold, one bronze and two silvers, from level 3 of mode 1 and level 1 of mode 2. The
    // totals count the locked level's medal, although the level screen hides it.
    EXPECT_EQ(engine().find("Canvas/MainMenuPanel/MedalTotals")->get<sc::Text>()->text, "MEDALS  G 1  S 2  B 1");
    tap(menu::kPlayButton);
    closeAdverts();
    runUntil([&] { return shown(menu::kCarSelection) && !shown(menu::kLoadingPanel); }, "the car screen");
    tap(menu::kCarNextButton);
    runUntil([&] { return shown(menu::kLevelSelection) && !shown(menu::kLoadingPanel); }, "the level screen");
    engine().frame();
    auto medal = [&](int n) {
        // Derives the label's path from the button's by swapping the last "Level", 5 characters
        // long, for "Medal"; rfind leaves any earlier "Level" in the path alone. "(missing)" tells
        // an absent object from a label that is empty.
        std::string path = menu::kLevelButtonPrefix;
        path.replace(path.rfind("Level"), 5, "Medal");
        sc::Object* o = engine().find(path + std::to_string(n));
        return o ? o->get<sc::Text>()->text : std::string("(missing)");
    };
    EXPECT_EQ(medal(1), "GOLD");
    EXPECT_EQ(medal(2), "BRONZE");
    EXPECT_EQ(medal(3), "") << "locked";
    auto best = [&](int n) {
        std::string path = menu::kLevelButtonPrefix;
        path.replace(path.rfind("Level"), 5, "Best");
        sc::Object* o = engine().find(path + std::to_string(n));
        return o ? o->get<sc::Text>()->text : std::string("(missing)");
    };
    EXPECT_EQ(best(1), "BEST 1:23.45  1200 PTS");
    // Level 2 has a time but no score, so the points are left out; in mode 2 below it is the time
    // that is left out.
    EXPECT_EQ(best(2), "BEST 0:42.50");
    EXPECT_EQ(best(3), "");
    // The same labels are read again after the switch, so they must now show mode 2's records and
    // nothing left from mode 1.
    tap(std::string(menu::kModeButtonPrefix) + "2");
    engine().frame();
    EXPECT_EQ(best(1), "BEST 77 PTS");
    EXPECT_EQ(best(2), "");
    EXPECT_EQ(medal(1), "SILVER");
}

// Starts with an empty store, so the values checked along the way were written by the game itself
// as the screens went by.
TEST_F(FrontendRun, FromConsentThroughTheMenusIntoLevelOneOfModeOne) {
    ASSERT_EQ(scene(), "Boot");
    runUntil([&] { return shown(game::boot_paths::kConsentDialog); }, "the consent dialog");
    tap(game::boot_paths::kAcceptButton);

    runUntil([&] { return scene() == "Splash"; }, "the splash");
    engine().frame();  // it starts
    EXPECT_EQ(engine().device().sleepTimeout(), sc::Device::kSleepNever);
    runUntil([&] { return scene() == "MainMenu"; }, "the menu");
    EXPECT_EQ(prefs.getInt(keys::firstPlay), 1);
    closeAdverts();
    if (shown(menu::kRateUsPanel)) tap(menu::kRateUsLaterButton);

    tap(menu::kPlayButton);
    closeAdverts();
    runUntil([&] { return shown(menu::kCarSelection) && !shown(menu::kLoadingPanel); }, "the car screen");
    EXPECT_EQ(prefs.getInt(keys::car(0)), 1);
    // A look at the next car and back, then the free first car.
    tap(menu::kCarRightArrow);
    tap(menu::kCarLeftArrow);
    tap(menu::kCarNextButton);
    runUntil([&] { return shown(menu::kLevelSelection) && !shown(menu::kLoadingPanel); }, "the level screen");
    // For the first car the saved number is 1, while the index in Selections, checked further
    // down, is 0.
    EXPECT_EQ(prefs.getInt(keys::selectedVehicle), 1);
    EXPECT_EQ(prefs.getInt(keys::unlockedLevel(1)), 1);

    tap(std::string(menu::kLevelButtonPrefix) + "1");
    closeAdverts();
    runUntil([&] { return scene() == "mode1"; }, "the arena scene of mode 1");
    EXPECT_EQ(prefs.getInt(keys::mode), 1);
    EXPECT_EQ(prefs.getInt(keys::levelNo(1)), 1);
    EXPECT_EQ(game::Selections::selectedLevelNo, 1);
    EXPECT_EQ(game::Selections::vehicleIndex, 0);
    // The arena built level 1 and no other.
    engine().frame();
    ASSERT_NE(engine().find(game::arena_paths::kGameManager), nullptr);
    sc::Object* level1 = engine().find(std::string(game::arena_paths::kLevelPrefix) + "1");
    // The lookup finds inactive objects too, so level 2 is expected to exist and to be switched
    // off.
    sc::Object* level2 = engine().find(std::string(game::arena_paths::kLevelPrefix) + "2");
    ASSERT_NE(level1, nullptr);
    ASSERT_NE(level2, nullptr);
    EXPECT_TRUE(level1->activeInHierarchy());
    EXPECT_FALSE(level2->activeInHierarchy());
    // The advertising manager came along; the menu did not.
    EXPECT_NE(engine().find(game::boot_paths::kAdManager), nullptr);
    EXPECT_EQ(engine().find(menu::kMainMenu), nullptr);
}

}  // namespace
