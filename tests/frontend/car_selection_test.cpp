/*
 * Tests the car shop inside the real menu, driven by button presses, simulated time and simulated
 * adverts. The shop shows one car at a time, chosen by the static vehicleIndex, and keeps coins,
 * ownership and advert counts in the stored preferences. Tests change those preferences directly
 * to set up a case, then press controls and compare storage, visible objects and recorded clips.
 * Opening the shop goes back to the first car, so browsing has to come after opening.
 */
#include <gtest/gtest.h>

#include "frontend/car_selection_script.hpp"
#include "frontend_world.hpp"

namespace {

using fetest::FrontWorld;
using game::CarSelectionScript;
namespace paths = game::menu_paths;
namespace keys = game::keys;

class CarSelectionTest : public ::testing::Test {
protected:
    FrontWorld w;
    void SetUp() override {
        w.openMenu();
        // The tests address cars by fixed index, up to 4, so a shorter roster must stop them
        // before they read past its end.
        ASSERT_GE(w.roster.cars.size(), 6u);
    }

    // The way a player gets there: Play on the main menu, then the panel switch.
    void openShop() {
        w.tap(paths::kPlayButton);
        // The small addition steps past the loading delay, so the panel switch has happened when
        // the next line looks.
        w.seconds(w.settings.mainMenuTimeToLoad + 0.05);
        ASSERT_TRUE(w.shown(paths::kCarSelection));
        w.settleAds();
        w.seconds(0.35);  // the bars have arrived
    }
    // Joins the index and the roster name, so car 2 is looked up as Car2_ followed by its name.
    // The display objects must keep that pattern.
    std::string bodyPath(size_t i) {
        return std::string(paths::kStandCars) + "/Car" + std::to_string(i) + "_" + w.roster.cars[i].name;
    }
    // Which display models are shown.
    std::vector<size_t> shownBodies() {
        // A list rather than one index, so two bodies shown together, or none, fail the comparison
        // too.
        std::vector<size_t> out;
        for (size_t i = 0; i < w.roster.cars.size(); ++i)
            if (w.shown(bodyPath(i))) out.push_back(i);
        return out;
    }
    // Presses real arrows until the index matches. The target must lie within the roster and no
    // dialogue may be open, since a press that does not move the index would leave the loop
    // waiting.
    void browseTo(int index) {
        while (CarSelectionScript::vehicleIndex < index) w.tap(paths::kCarRightArrow);
        while (CarSelectionScript::vehicleIndex > index) w.tap(paths::kCarLeftArrow);
    }
    float bar(const char* path) { return w.comp<sc::Slider>(path).value(); }
    // Not simply the opposite of ownedDisplay: both look at all four parts, so a half-updated
    // screen satisfies neither.
    bool lockedDisplay() {
        return w.shown(paths::kCarBuyControls) && w.shown(paths::kCarPrice) && w.shown(paths::kCarLockedImage) &&
               !w.shown(paths::kCarNextButton);
    }
    bool ownedDisplay() {
        return !w.shown(paths::kCarBuyControls) && !w.shown(paths::kCarPrice) && !w.shown(paths::kCarLockedImage) &&
               w.shown(paths::kCarNextButton);
    }
    // A rewarded advert watched to its reward through the shop's own control.
    void watchAdvert() {
        w.settleAds();
        w.tap(paths::kCarWatchAdButton);
        ASSERT_TRUE(w.advertShowing(sc::AdSimKind::Rewarded));
        // The reward has to be granted before the advert is closed; closing alone is a separate
        // step.
        ASSERT_TRUE(w.sim->rewardShown());
        w.sim->closeShown();
        // Leaves two frames for the result to reach the shop before a test reads it.
        w.engine.runFrames(2);
    }
};

TEST_F(CarSelectionTest, FirstOpeningOwnsTheFirstCarAndShowsItWithItsBars) {
    openShop();
    EXPECT_EQ(w.prefs.getInt(keys::car(0)), 1);
    // The stored selection counts from 1 while vehicleIndex counts from 0, so the first car is 1
    // here and 0 on the next line.
    EXPECT_EQ(w.prefs.getInt(keys::selectedVehicle), 1);
    EXPECT_EQ(CarSelectionScript::vehicleIndex, 0);
    EXPECT_EQ(shownBodies(), std::vector<size_t>{0});
    EXPECT_TRUE(ownedDisplay());
    EXPECT_FALSE(w.shown(paths::kCarLeftArrow));
    EXPECT_TRUE(w.shown(paths::kCarRightArrow));
    const game::CarSpec& first = w.roster.cars[0];
    EXPECT_EQ(bar(paths::kSpecAcceleration), first.acceleration);
    EXPECT_EQ(bar(paths::kSpecSpeed), first.speed);
    EXPECT_EQ(bar(paths::kSpecHandling), first.handling);
    EXPECT_EQ(bar(paths::kSpecBrake), first.brake);
    EXPECT_EQ(w.text(paths::kCarEarning), "0$");
    EXPECT_EQ(w.text(paths::kCarName), first.name);
}

TEST_F(CarSelectionTest, BarsMoveInWholeStepsOverAThirdOfASecond) {
    openShop();
    std::vector<float> seen;
    // Attached after the bars have settled from opening, so the recorded values belong to the step
    // to car 1.
    w.comp<sc::Slider>(paths::kSpecSpeed).onValueChanged.push_back([&](float v) { seen.push_back(v); });
    w.tap(paths::kCarRightArrow);
    w.seconds(0.2);
    // At 0.2 s the bar is still on its way; 0.15 s more makes 0.35 s, just past a third of a
    // second.
    EXPECT_NE(bar(paths::kSpecSpeed), w.roster.cars[1].speed);
    w.seconds(0.15);
    EXPECT_EQ(bar(paths::kSpecSpeed), w.roster.cars[1].speed);
    ASSERT_FALSE(seen.empty());
    // The cast drops any fraction, so equality holds for whole values alone.
    for (float v : seen) EXPECT_EQ(v, static_cast<float>(static_cast<int>(v)));
}

TEST_F(CarSelectionTest, BuyingAtExactlyThePriceOwnsTheCarAndOneCoinShortChangesNothing) {
    struct Case {
        int coinsOverPrice;
        bool bought;
    } cases[] = {{0, true}, {-1, false}, {500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coinsOverPrice);
        w.reloadMenu();
        // The case before may have bought car 1 and preferences outlive a menu reload, so
        // ownership is cleared before the shop opens.
        w.prefs.deleteKey(keys::car(1));
        openShop();
        const int price = w.roster.cars[1].price;
        // Written after opening, so the purchase has to work from the stored total as it is when
        // Yes is pressed.
        w.prefs.setInt(keys::totalEarning, price + c.coinsOverPrice);
        browseTo(1);
        ASSERT_TRUE(lockedDisplay());

        size_t sounds = w.soundMark();
        w.tap(paths::kCarBuyButton);
        EXPECT_TRUE(w.shown(paths::kUnlockPanel));
        // Taken after the dialogue opens, so the difference counts what Yes alone commits: one for
        // a purchase, none for a refusal.
        const int commits = w.prefs.commits();
        w.tap(paths::kUnlockYesButton);
        EXPECT_EQ(w.prefs.commits() - commits, c.bought ? 1 : 0) << "coins and car are saved together";
        EXPECT_FALSE(w.shown(paths::kUnlockPanel));
        EXPECT_EQ(w.played("sfx/click", sounds), 3);  // buy control, the purchase, yes
        if (c.bought) {
            EXPECT_EQ(w.prefs.getInt(keys::totalEarning), c.coinsOverPrice);
            EXPECT_EQ(w.prefs.getInt(keys::car(1)), 1);
            EXPECT_TRUE(ownedDisplay());
            EXPECT_FALSE(w.shown(paths::kInsufficientCashPanel));
            // The stored total is checked at once, but the coin text is given half a second before
            // it is read.
            w.seconds(0.5);
            EXPECT_EQ(w.text(paths::kCarEarning), std::to_string(c.coinsOverPrice) + "$");
        } else {
            // The refused case is the one with a single coin missing, so the untouched total is
            // the price less 1.
            EXPECT_EQ(w.prefs.getInt(keys::totalEarning), price - 1);
            EXPECT_EQ(w.prefs.getInt(keys::car(1)), 0);
            EXPECT_TRUE(lockedDisplay());
            EXPECT_TRUE(w.shown(paths::kInsufficientCashPanel));
            w.tap(paths::kInsufficientOkButton);
            EXPECT_FALSE(w.shown(paths::kInsufficientCashPanel));
        }
    }
}

TEST_F(CarSelectionTest, BuyingAnOwnedCarShowsTheNotEnoughCoinsDialogueAndDeductsNothing) {
    openShop();
    w.prefs.setInt(keys::totalEarning, 50000);
    auto& shop = w.comp<CarSelectionScript>(paths::kCarSelection);
    // Called directly because the buy controls are hidden for an owned car. The dialogue appears
    // although 50000 coins would be plenty: here it answers ownership, not a lack of money.
    shop.BuyButton();  // car 0, owned
    EXPECT_TRUE(w.shown(paths::kInsufficientCashPanel));
    EXPECT_EQ(w.prefs.getInt(keys::totalEarning), 50000);
}

TEST_F(CarSelectionTest, DecliningThePurchaseBuysNothing) {
    openShop();
    w.prefs.setInt(keys::totalEarning, 50000);
    browseTo(2);
    w.tap(paths::kCarBuyButton);
    // Marked after the buy press, so its click is left out and the single click counted belongs to
    // No.
    size_t sounds = w.soundMark();
    w.tap(paths::kUnlockNoButton);
    EXPECT_EQ(w.played("sfx/click", sounds), 1);
    EXPECT_FALSE(w.shown(paths::kUnlockPanel));
    EXPECT_EQ(w.prefs.getInt(keys::totalEarning), 50000);
    EXPECT_EQ(w.prefs.getInt(keys::car(2)), 0);
    EXPECT_TRUE(lockedDisplay());
}

TEST_F(CarSelectionTest, BrowsingStopsAtBothEndsWithTheirPriceTexts) {
    openShop();
    const int last = static_cast<int>(w.roster.cars.size()) - 1;
    // Left at the first car stays there.
    w.tap(paths::kCarRightArrow);
    // The price text ends in a spaced dollar sign here, but in a bare one at the first car below.
    // The exact strings pin that difference.
    EXPECT_EQ(w.text(paths::kCarCash), std::to_string(w.roster.cars[1].price) + " $ ");
    EXPECT_TRUE(w.shown(paths::kCarLeftArrow));
    w.tap(paths::kCarLeftArrow);
    EXPECT_EQ(CarSelectionScript::vehicleIndex, 0);
    EXPECT_EQ(w.text(paths::kCarCash), std::to_string(w.roster.cars[0].price) + "$");
    EXPECT_FALSE(w.shown(paths::kCarLeftArrow));
    EXPECT_TRUE(w.shown(paths::kCarRightArrow));
    EXPECT_EQ(shownBodies(), std::vector<size_t>{0});

    browseTo(last);
    EXPECT_EQ(w.text(paths::kCarCash), std::to_string(w.roster.cars[last].price) + " $ ");
    EXPECT_FALSE(w.shown(paths::kCarRightArrow));
    EXPECT_TRUE(w.shown(paths::kCarLeftArrow));
    EXPECT_EQ(shownBodies(), std::vector<size_t>{static_cast<size_t>(last)});
    EXPECT_TRUE(lockedDisplay());
    // The arrow is hidden, so only the operation itself can be asked to go further.
    w.comp<CarSelectionScript>(paths::kCarSelection).RightButtonFun();
    // The index must stay at the last car; one more would point past the roster.
    EXPECT_EQ(CarSelectionScript::vehicleIndex, last);
    EXPECT_EQ(shownBodies(), std::vector<size_t>{static_cast<size_t>(last)});
}

TEST_F(CarSelectionTest, EveryBrowseStepRestartsTheStandEffectAndClicks) {
    openShop();
    int restarts = 0;
    // Counts each time its object becomes enabled, which is how a restarted effect shows up from
    // outside.
    struct Probe : sc::Behaviour {
        explicit Probe(int* count) : n(count) {}
        int* n;
        void onEnabled() override { ++*n; }
    };
    w.obj(paths::kStandParticles).add<Probe>(&restarts);
    // Adding the probe may itself count as an enabling, so the count starts again from here.
    restarts = 0;
    size_t sounds = w.soundMark();
    w.tap(paths::kCarRightArrow);
    w.tap(paths::kCarLeftArrow);
    // One restart per step: the effect goes off and on again exactly once for each arrow.
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(w.played("sfx/click", sounds), 2);
}

TEST_F(CarSelectionTest, TheThirdRewardedAdvertOwnsTheCar) {
    openShop();
    browseTo(3);
    ASSERT_TRUE(w.shown(paths::kCarWatchAdButton));
    watchAdvert();
    watchAdvert();
    // Two rewards are counted but grant nothing yet; the label shows the same count out of three.
    EXPECT_EQ(w.prefs.getInt(keys::carAdsShown(3)), 2);
    EXPECT_EQ(w.prefs.getInt(keys::car(3)), 0);
    EXPECT_TRUE(lockedDisplay());
    EXPECT_EQ(w.text(std::string(paths::kCarWatchAdButton) + "/Label"), "WATCH VIDEO 2/3");
    watchAdvert();
    EXPECT_EQ(w.prefs.getInt(keys::carAdsShown(3)), 3);
    EXPECT_EQ(w.prefs.getInt(keys::car(3)), 1);
    EXPECT_TRUE(ownedDisplay());
    // Nothing was paid for it.
    EXPECT_EQ(w.prefs.getInt(keys::totalEarning), 0);
}

TEST_F(CarSelectionTest, AdvertsCountOnlyWhileTheShopIsOpenAndSurviveARestart) {
    openShop();
    browseTo(2);
    w.prefs.setInt(keys::carAdsShown(2), 2);  // two watched in an earlier run
    // Raises the reward event itself, without an advert, so it can fire while the shop is closed.
    auto raise = [] { game::AdManager::Instance()->onRewardedAdComplete.raise(); };
    w.obj(paths::kCarSelection).setActive(false);
    raise();
    // A closed shop does not listen, so the count stays at 2 and the car is not granted.
    EXPECT_EQ(w.prefs.getInt(keys::carAdsShown(2)), 2);
    EXPECT_EQ(w.prefs.getInt(keys::car(2)), 0);

    w.obj(paths::kCarSelection).setActive(true);  // opening shows car 0 again
    browseTo(2);
    raise();
    EXPECT_EQ(w.prefs.getInt(keys::carAdsShown(2)), 3);
    EXPECT_EQ(w.prefs.getInt(keys::car(2)), 1);
    EXPECT_TRUE(ownedDisplay());
    // One subscription per opening, however often it opened.
    EXPECT_EQ(game::AdManager::Instance()->onRewardedAdComplete.size(), 1u);
}

TEST_F(CarSelectionTest, NextWithALockedCarOnlyClicks) {
    openShop();
    browseTo(1);
    auto& shop = w.comp<CarSelectionScript>(paths::kCarSelection);
    size_t sounds = w.soundMark();
    shop.Next();  // its button is hidden for a locked car
    EXPECT_EQ(w.clips(sounds), std::vector<std::string>{"sfx/click"});
    // Still the 1 written on opening: looking at a locked car does not select it.
    EXPECT_EQ(w.prefs.getInt(keys::selectedVehicle), 1);
    EXPECT_FALSE(w.shown(paths::kLoadingPanel));
}

TEST_F(CarSelectionTest, ChoosingCarIndexTwoSelectsVehicleThreeAndOpensTheLevelScreen) {
    // Ownership is written before opening, so car 2 comes up with its Next button and can be
    // chosen.
    w.prefs.setInt(keys::car(2), 1);
    openShop();
    browseTo(2);
    // Filled beforehand, so the 0 read after Next proves a reset instead of a bar that never
    // moved.
    w.comp<sc::Slider>(paths::kLoadingBar).setValue(100);
    size_t sounds = w.soundMark();
    w.tap(paths::kCarNextButton);
    // Index 2 is stored as 3, because the stored number counts from 1.
    EXPECT_EQ(w.prefs.getInt(keys::selectedVehicle), 3);
    EXPECT_EQ(CarSelectionScript::vehicleIndex, 2);
    EXPECT_TRUE(shownBodies().empty());
    EXPECT_TRUE(w.shown(paths::kLoadingPanel));
    EXPECT_EQ(w.comp<sc::Slider>(paths::kLoadingBar).value(), 0.0f);  // this screen's switch starts at 0
    EXPECT_EQ(w.clips(sounds), (std::vector<std::string>{"sfx/click", "sfx/loading"}));
    w.seconds(w.settings.carSelectionTimeToLoad + 0.05);
    EXPECT_TRUE(w.shown(paths::kLevelSelection));
    EXPECT_FALSE(w.shown(paths::kCarSelection));
    EXPECT_FALSE(w.shown(paths::kLoadingPanel));
    EXPECT_EQ(w.comp<sc::Slider>(paths::kLoadingBar).value(), 100.0f);
}

TEST_F(CarSelectionTest, BackShowsAnInterstitialAndReturnsToTheMainMenu) {
    openShop();
    w.tap(paths::kCarBackButton);
    EXPECT_TRUE(w.advertShowing(sc::AdSimKind::Interstitial));
    EXPECT_TRUE(w.shown(paths::kLoadingPanel));
    // The test does not close the advert first: the switch to the main menu runs on its own delay.
    w.seconds(w.settings.carSelectionTimeToLoad + 0.05);
    EXPECT_TRUE(w.shown(paths::kMainMenu));
    EXPECT_FALSE(w.shown(paths::kCarSelection));
    EXPECT_FALSE(w.shown(paths::kLoadingPanel));
}

TEST_F(CarSelectionTest, ReopeningStartsAgainFromTheFirstCar) {
    openShop();
    browseTo(4);
    // A different stored selection, so the 1 read after reopening must have been written by the
    // opening.
    w.prefs.setInt(keys::selectedVehicle, 5);
    w.obj(paths::kCarSelection).setActive(false);
    w.obj(paths::kCarSelection).setActive(true);
    EXPECT_EQ(CarSelectionScript::vehicleIndex, 0);
    EXPECT_EQ(w.prefs.getInt(keys::selectedVehicle), 1);
    EXPECT_EQ(shownBodies(), std::vector<size_t>{0});
    EXPECT_TRUE(ownedDisplay());
    // The price text changes only on a browse step.
    EXPECT_EQ(w.text(paths::kCarCash), std::to_string(w.roster.cars[4].price) + " $ ");
}

TEST(CarRosterContent, SixCarsOrMoreWithDistinctPricesTheFirstFree) {
    auto roster = game::CarRoster::load(fetest::contentDir() / "cars.json");
    ASSERT_GE(roster.cars.size(), 6u);
    EXPECT_EQ(roster.cars[0].price, 0);
    // The inner loop starts at i + 1, so each pair is compared once and no car with itself.
    for (size_t i = 0; i < roster.cars.size(); ++i)
        for (size_t j = i + 1; j < roster.cars.size(); ++j) EXPECT_NE(roster.cars[i].price, roster.cars[j].price);
}

}  // namespace

namespace {

// A purchase dialogue holds the shop: nothing behind it can switch the car it buys, and
// leaving the shop closes it rather than carrying it over the main menu.
TEST_F(CarSelectionTest, AnOpenDialogueHoldsTheShopBehindItAndClosesWithTheShop) {
    openShop();
    w.prefs.setInt(keys::totalEarning, 50000);
    // Car 1 is locked and has neighbours on both sides, so all five controls below are on display
    // and the dialogue is what stops them.
    browseTo(1);
    const char* behind[] = {paths::kCarLeftArrow, paths::kCarRightArrow, paths::kCarBackButton,
                            paths::kCarBuyButton, paths::kCarWatchAdButton};
    const char* dialogues[][2] = {{paths::kUnlockPanel, paths::kUnlockNoButton},
                                  {paths::kInsufficientCashPanel, paths::kInsufficientOkButton}};
    for (const auto& [dialogue, close] : dialogues) {
        // Switched on directly, so the hold comes from the dialogue being active, not from the
        // shop code that normally opens it.
        w.obj(dialogue).setActive(true);
        for (const char* path : behind) {
            const std::string why = w.comp<sc::Button>(path).whyNotClickable();
            EXPECT_NE(why.find(std::string("under the modal dialogue '") + dialogue + "'"), std::string::npos)
                << path << ": " << why;
        }
        w.tap(close);
        // Closing must free the controls at once, with no frame run in between.
        EXPECT_TRUE(w.comp<sc::Button>(paths::kCarRightArrow).whyNotClickable().empty());
    }

    // The fault a player found: dialogue for car 1, step to car 2, press Yes.
    w.tap(paths::kCarBuyButton);
    // The arrow refuses the press, so Yes can still refer to no car but the one the dialogue was
    // opened for.
    EXPECT_FALSE(w.comp<sc::Button>(paths::kCarRightArrow).click());
    EXPECT_EQ(CarSelectionScript::vehicleIndex, 1);

    // The back key (or any code) leaving the shop takes the dialogue with it.
    w.comp<CarSelectionScript>(paths::kCarSelection).Back();
    w.seconds(w.settings.carSelectionTimeToLoad + 0.05);
    ASSERT_TRUE(w.shown(paths::kMainMenu));
    // Asks for the panel's own switch. Under a hidden parent it would be off screen either way,
    // and a switch left on would bring it back at the next opening.
    EXPECT_FALSE(w.activeSelf(paths::kUnlockPanel));
    EXPECT_TRUE(w.comp<sc::Button>(paths::kPlayButton).whyNotClickable().empty());
    openShop();
    EXPECT_FALSE(w.shown(paths::kUnlockPanel));
    EXPECT_EQ(w.prefs.getInt(keys::car(1)), 0);
    EXPECT_EQ(w.prefs.getInt(keys::totalEarning), 50000);
}

}  // namespace
