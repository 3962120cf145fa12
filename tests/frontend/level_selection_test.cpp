/*
 * Drives the level screen of the menu scene on a simulated frontend: a test writes saved progress
 * into the in-memory store, opens the screen, presses controls by their path and reads back the
 * store, the lock marks, the sounds and the adverts. Opening is the step that turns saved values
 * into what is shown, so progress has to be written before open(). A test that needs other
 * progress afterwards closes the screen or reloads the menu, writes the new values and opens
 * again. The selected mode and level are static values, which the world resets when it is built.
 */
#include <gtest/gtest.h>

#include "frontend/level_selection.hpp"
#include "frontend_world.hpp"

namespace {

using fetest::FrontWorld;
using game::LevelSelection;
namespace paths = game::menu_paths;
namespace keys = game::keys;

// Numbers count from 1, so levelPath(4) is the prefix followed by 4. Child names such as "/Lock"
// are appended to the result.
std::string levelPath(int n) { return paths::kLevelButtonPrefix + std::to_string(n); }
std::string modePath(int m) { return paths::kModeButtonPrefix + std::to_string(m); }

class LevelSelectionTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so the store, clock and engine start
    // fresh and no progress leaks from one test to the next.
    FrontWorld w;
    void SetUp() override { w.openMenu(); }

    // Opens the level screen the way the car screen's Next does, after the saved values
    // of a test were written.
    LevelSelection& open() {
        w.obj(paths::kMainMenu).setActive(false);
        // The tests check results straight after this call without running a frame, so locks,
        // tints and saved starting values have to be settled within the activation itself.
        w.obj(paths::kLevelSelection).setActive(true);
        return w.comp<LevelSelection>(paths::kLevelSelection);
    }
    // Hides the level screen without bringing another one up. Its purpose is to make the following
    // open() a real change from inactive to active.
    void close() { w.obj(paths::kLevelSelection).setActive(false); }
    // Reads the mark's own flag instead of its visibility, so the answer stays right for a level
    // whose button is hidden, such as 11 to 15 in mode 2.
    bool levelLocked(int n) { return w.activeSelf(levelPath(n) + "/Lock"); }
    bool modeLocked(int m) { return w.activeSelf(modePath(m) + "/Lock"); }
    bool modeMarked(int m) { return w.activeSelf(modePath(m) + "/Selected"); }
    sc::Color tint(int n) { return w.comp<sc::Image>(levelPath(n)).color; }
    int openModes() {
        int n = 0;
        for (int m = 1; m <= 5; ++m) n += !modeLocked(m);
        return n;
    }
};

TEST_F(LevelSelectionTest, FirstRunWritesTheStartingValuesAndOpensLevelOneOfModesOneAndTwo) {
    // Taken before opening, so that the search below covers just the lines this opening logs.
    size_t logMark = w.engine.log().mark();
    open();
    EXPECT_EQ(w.prefs.getInt(keys::mode), 1);
    // The saved step is one less than the number of open modes: step 1 means modes 1 and 2, step 4
    // means all five.
    EXPECT_EQ(w.prefs.getInt(keys::unlockedMode), 1);
    EXPECT_EQ(w.prefs.getInt(keys::unlockedLevel(1)), 1);
    EXPECT_TRUE(w.engine.log().contains("UnLock Level1", logMark));

    EXPECT_FALSE(levelLocked(1));
    // With progress at 1, the first level is also the furthest open one, so it gets the furthest
    // tint and not the green of levels already passed.
    EXPECT_EQ(tint(1), LevelSelection::kFurthestTint);
    for (int n = 2; n <= 15; ++n) EXPECT_TRUE(levelLocked(n)) << "level " << n;
    EXPECT_FALSE(modeLocked(1));
    EXPECT_FALSE(modeLocked(2));
    for (int m = 3; m <= 5; ++m) EXPECT_TRUE(modeLocked(m)) << "mode " << m;
    // The other modes' progress is not touched by opening.
    EXPECT_EQ(w.prefs.getInt(keys::unlockedLevel(2)), 0);
}

TEST_F(LevelSelectionTest, ModeUnlockChainFollowsFiveWinsInModesOneThreeAndFour) {
    // Each level field is the saved furthest open level of that mode, not a count of wins: 6 means
    // that levels 1 to 5 were won. savedStep is the unlock step in the store before the screen
    // opens. Mode 5 has no field because no later mode depends on it.
    struct Case {
        int level1, level2, level3, level4, savedStep;
        int expectedStep, expectedOpenModes;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1, 2},   // fresh
        {5, 0, 0, 0, 0, 1, 2},   // four wins in mode 1 are not enough
        {6, 0, 0, 0, 0, 2, 3},   // five wins open mode 3
        {6, 0, 6, 0, 0, 3, 4},   // ... five in mode 3 open mode 4
        {6, 0, 6, 6, 0, 4, 5},   // ... five in mode 4 open mode 5
        {1, 10, 0, 0, 0, 1, 2},  // mode 2 is not part of the chain
        {0, 0, 6, 0, 0, 3, 4},   // each test stands alone
        {1, 0, 0, 0, 3, 3, 4},   // a step reached earlier is kept
        {1, 0, 0, 0, -5, 1, 2},  // nonsense below 1 reads as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "levels " << c.level1 << "/" << c.level2 << "/" << c.level3 << "/"
                                        << c.level4 << " step " << c.savedStep);
        // The previous case left the level screen open; a rebuilt scene lets open() activate it
        // again. The store is wiped after the reload, so values the scene writes while it is being
        // created are removed too.
        w.reloadMenu();
        w.prefs.deleteAll();
        w.prefs.setInt(keys::unlockedLevel(1), c.level1);
        w.prefs.setInt(keys::unlockedLevel(2), c.level2);
        w.prefs.setInt(keys::unlockedLevel(3), c.level3);
        w.prefs.setInt(keys::unlockedLevel(4), c.level4);
        w.prefs.setInt(keys::unlockedMode, c.savedStep);
        open();
        EXPECT_EQ(w.prefs.getInt(keys::unlockedMode), c.expectedStep);
        EXPECT_EQ(openModes(), c.expectedOpenModes);
        // The count alone would not show which modes are open. They have to form a run from mode
        // 1, so a count of 4 means modes 1, 2, 3 and 4.
        for (int m = 1; m <= c.expectedOpenModes; ++m) EXPECT_FALSE(modeLocked(m)) << "mode " << m;
    }
}

TEST_F(LevelSelectionTest, PressingALockedModeChangesOnlyTheSelectedMode) {
    open();
    size_t sounds = w.soundMark();
    // A locked mode's button still accepts the press; the lock is applied in what the press does,
    // not by refusing it.
    w.tap(modePath(3));
    EXPECT_EQ(LevelSelection::selectedMode, 3);
    EXPECT_EQ(game::Selections::selectedMode, 3);
    EXPECT_EQ(w.prefs.getInt(keys::mode), 1);
    // Pressing an open mode saves level 1 as its starting progress. A locked mode must stay at 0,
    // or it would have progress before it was unlocked.
    EXPECT_EQ(w.prefs.getInt(keys::unlockedLevel(3)), 0);
    EXPECT_TRUE(modeMarked(1));
    EXPECT_FALSE(modeMarked(3));
    EXPECT_TRUE(w.clips(sounds).empty());
}

TEST_F(LevelSelectionTest, ModesTwoAndThreeShowTenLevelsTheOthersFifteen) {
    open();
    w.tap(modePath(2));
    EXPECT_EQ(w.prefs.getInt(keys::mode), 2);
    // Mode 2 had nothing saved, so the press itself writes the starting level.
    EXPECT_EQ(w.prefs.getInt(keys::unlockedLevel(2)), 1);
    for (int n = 1; n <= 10; ++n) EXPECT_TRUE(w.shown(levelPath(n))) << n;
    for (int n = 11; n <= 15; ++n) EXPECT_FALSE(w.shown(levelPath(n))) << n;
    EXPECT_FALSE(modeMarked(1));
    EXPECT_TRUE(modeMarked(2));

    // Level 6 in modes 1 and 3 stands for five wins in each, which raises the step to 3. The
    // unlock chain is worked out on opening, hence the close and open before mode 4 is pressed.
    w.prefs.setInt(keys::unlockedLevel(1), 6);
    w.prefs.setInt(keys::unlockedLevel(3), 6);
    close();
    open();  // mode 4 opens with the next opening
    // Opening leaves the marks and the hidden levels as the last mode press left them.
    EXPECT_TRUE(modeMarked(2));
    EXPECT_FALSE(w.shown(levelPath(11)));
    // Coming from a ten-level mode, the press has to bring buttons 11 to 15 back as well as move
    // the mark.
    w.tap(modePath(4));
    for (int n = 1; n <= 15; ++n) EXPECT_TRUE(w.shown(levelPath(n))) << n;
    EXPECT_TRUE(modeMarked(4));
    EXPECT_FALSE(modeMarked(2));
}

TEST_F(LevelSelectionTest, OpenLevelsAreGreenTheFurthestYellowTheRestLocked) {
    w.prefs.setInt(keys::unlockedLevel(1), 3);
    open();
    // Written out in numbers and not taken from kFurthestTint, so a change to that constant is
    // noticed here.
    const sc::Color yellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    EXPECT_EQ(tint(1), (sc::Color{0, 1, 0, 1}));
    EXPECT_EQ(tint(2), (sc::Color{0, 1, 0, 1}));
    EXPECT_EQ(tint(3), yellow);
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(levelLocked(n)) << n;
    for (int n = 4; n <= 15; ++n) EXPECT_TRUE(levelLocked(n)) << n;
}

TEST_F(LevelSelectionTest, PressingALockedLevelClicksOnceAndLoadsNothingButRecordsTheChoice) {
    w.prefs.setInt(keys::unlockedLevel(1), 3);
    open();
    size_t sounds = w.soundMark();
    // Progress is 3, so 4 is the first locked level, the closest case to the limit.
    w.tap(levelPath(4));
    EXPECT_EQ(w.played("sfx/click", sounds), 1);
    EXPECT_EQ(w.prefs.getInt(keys::levelNo(1)), 4);
    EXPECT_EQ(LevelSelection::selectedLevelNo, 4);
    EXPECT_FALSE(w.advertShowing(sc::AdSimKind::Interstitial));
    EXPECT_FALSE(w.shown(paths::kLoadingPanel));
    // Loading a scene takes several frames. Two seconds give a wrongly started load time to
    // finish, so the scene name checked next is meaningful.
    w.seconds(2);
    EXPECT_EQ(w.engine.scenes().activeName(), "MainMenu");
}

TEST_F(LevelSelectionTest, PressingAnOpenLevelShowsAnInterstitialClicksTwiceAndLoadsTheModeScene) {
    w.prefs.setInt(keys::unlockedLevel(1), 3);
    open();
    size_t sounds = w.soundMark();
    w.tap(levelPath(2));
    EXPECT_TRUE(w.advertShowing(sc::AdSimKind::Interstitial));
    // One click more than a locked level gets from the same press.
    EXPECT_EQ(w.played("sfx/click", sounds), 2);
    EXPECT_TRUE(w.shown(paths::kLoadingPanel));
    EXPECT_EQ(LevelSelection::selectedLevelNo, 2);
    EXPECT_EQ(w.prefs.getInt(keys::levelNo(1)), 2);

    // The bar shows the platform's progress x 112: 0.3, 0.6 and 0.9 read 33, 67 and 100.
    auto& bar = w.comp<sc::Slider>(paths::kLoadingBar);
    std::vector<int> seen;
    // The products are 33.6, 67.2 and 100.8. The cast drops the fraction, and the last one ends at
    // the bar's maximum of 100.
    bar.onValueChanged.push_back([&seen](float v) { seen.push_back(static_cast<int>(v)); });
    // Runs frame by frame until the scene changes, ten at most, so a stalled load fails the checks
    // below instead of looping for ever. The bar belongs to the menu scene and is not used after
    // this.
    for (int i = 0; i < 10 && w.engine.scenes().activeName() == "MainMenu"; ++i) w.engine.frame();
    EXPECT_EQ(seen, (std::vector<int>{33, 67, 100}));
    EXPECT_EQ(w.engine.scenes().activeName(), "mode1");
    EXPECT_EQ(game::Selections::selectedLevelNo, 2);
}

TEST_F(LevelSelectionTest, TheLevelIsLoadedInTheSavedModesScene) {
    w.prefs.setInt(keys::unlockedLevel(1), 6);  // mode 3 open
    open();
    w.tap(modePath(3));
    w.tap(levelPath(1));
    // The chosen level is saved under a key of its own for each mode, so mode 1's choice stays
    // unset.
    EXPECT_EQ(w.prefs.getInt(keys::levelNo(3)), 1);
    EXPECT_EQ(w.prefs.getInt(keys::levelNo(1)), 0);
    w.runUntil([&] { return w.engine.scenes().activeName() != "MainMenu"; });
    EXPECT_EQ(w.engine.scenes().activeName(), "mode3");
}

TEST_F(LevelSelectionTest, BackReturnsToTheCarScreenAfterTheWait) {
    open();
    size_t sounds = w.soundMark();
    w.tap(paths::kLevelBackButton);
    EXPECT_TRUE(w.advertShowing(sc::AdSimKind::Interstitial));
    EXPECT_TRUE(w.shown(paths::kLoadingPanel));
    EXPECT_EQ(w.clips(sounds), (std::vector<std::string>{"sfx/click", "sfx/loading"}));
    // Stops 0.1 s short of the wait, then goes 0.1 s past it. The margin is several frames of 1/64
    // s, so rounding to whole frames cannot tip either check.
    w.seconds(w.settings.levelSelectionTimeToLoad - 0.1);
    EXPECT_TRUE(w.shown(paths::kLevelSelection));
    w.seconds(0.2);
    EXPECT_FALSE(w.shown(paths::kLevelSelection));
    EXPECT_FALSE(w.shown(paths::kLoadingPanel));
    EXPECT_TRUE(w.shown(paths::kCarSelection));
    EXPECT_EQ(w.comp<sc::Slider>(paths::kLoadingBar).value(), 100.0f);
}

// Wherever the furthest open level is, the list shows it whole.
TEST_F(LevelSelectionTest, TheFurthestOpenLevelIsScrolledIntoView) {
    auto& view = w.comp<sc::ScrollView>(paths::kLevelScroll);
    const sc::UiRect viewport = *w.obj(paths::kLevelScroll).rect;
    // Below the smallest scroll position, so the first round passes the comparison with the
    // previous one.
    float previous = -1;
    for (int furthest = 1; furthest <= 15; ++furthest) {
        close();
        w.prefs.setInt(keys::unlockedLevel(1), furthest);
        open();
        const sc::UiRect b = *w.obj(levelPath(furthest)).rect;
        // The right edge of the last button, which is where the scrollable content ends.
        const float extent = w.obj(levelPath(15)).rect->x + w.obj(levelPath(15)).rect->width;
        // Turns the scroll position, 0 to 1, into a distance within the content. At 0 the view
        // starts at the left edge; at 1 its right edge meets the right edge of level 15. The
        // button's rectangle uses the same coordinates, so the two can be compared directly.
        const float offset = view.horizontalPosition * (extent - viewport.width);
        EXPECT_GE(b.x, offset) << furthest;
        EXPECT_LE(b.x + b.width, offset + viewport.width) << furthest;
        EXPECT_GE(view.horizontalPosition, previous) << furthest;
        previous = view.horizontalPosition;
    }
    EXPECT_EQ(previous, 1.0f);
}

TEST_F(LevelSelectionTest, SavedProgressBeyondTheButtonsIsHeldInRangeWithAWarning) {
    struct Case {
        int saved;
        int openLevels;
    } cases[] = {{40, 15}, {-2, 1}};
    for (const Case& c : cases) {
        close();
        w.prefs.setInt(keys::unlockedLevel(1), c.saved);
        size_t logMark = w.engine.log().mark();
        LevelSelection& levels = open();
        // The screen works with the held number while the store keeps the saved one: 40 is used as
        // 15, and -2 as 1.
        EXPECT_EQ(levels.unlockLevelNum(), c.openLevels);
        EXPECT_TRUE(w.engine.log().contains("outside levels 1..15", logMark));
        EXPECT_EQ(tint(c.openLevels), LevelSelection::kFurthestTint);
        for (int n = 1; n <= 15; ++n) EXPECT_EQ(levelLocked(n), n > c.openLevels) << c.saved << " level " << n;
        EXPECT_EQ(w.prefs.getInt(keys::unlockedLevel(1)), c.saved);  // the store is not rewritten
    }
}

TEST_F(LevelSelectionTest, UnlockLevelButtonRaisesTheTimedUnlockAndGovernsTheNextStart) {
    w.prefs.setInt(keys::unlockedLevel(1), 2);
    w.prefs.setInt(keys::timedUnlockedLevel, 6);
    LevelSelection& levels = open();
    size_t sounds = w.soundMark();
    // Raises the separate timed progress from 6 to 7 and leaves the mode's own progress at 2.
    levels.Unlocklevelbutton();
    EXPECT_EQ(w.played("sfx/click", sounds), 1);
    EXPECT_EQ(w.prefs.getInt(keys::timedUnlockedLevel), 7);
    EXPECT_EQ(w.prefs.getInt(keys::unlockLevelAdd), 1);
    EXPECT_EQ(w.prefs.getInt(keys::unlockedLevel(1)), 2);
    EXPECT_EQ(levels.unlockLevelNum(), 7);
    EXPECT_TRUE(levelLocked(5));  // nothing on screen is refreshed
    // Level 5 lies above the mode's progress of 2 and below the timed 7, so reaching the loading
    // panel shows that the raised number is the limit in force.
    levels.LoadLevel(5);
    EXPECT_TRUE(w.shown(paths::kLoadingPanel));
}

TEST_F(LevelSelectionTest, SelectlevelRecordsTheTimedLevelAndStartsIt) {
    LevelSelection& levels = open();
    levels.Selectlevel();
    EXPECT_EQ(w.prefs.getInt(keys::level), 1);
    EXPECT_TRUE(w.shown(paths::kLoadingPanel));
}

TEST_F(LevelSelectionTest, ModePickerOpensTheLevelScreenWhichResetsTheMode) {
    w.obj(paths::kMainMenu).setActive(false);
    w.obj(paths::kModePicker).setActive(true);
    size_t sounds = w.soundMark();
    w.tap(std::string(paths::kModePickerPrefix) + "4");
    EXPECT_EQ(w.played("sfx/click", sounds), 1);
    EXPECT_FALSE(w.shown(paths::kModePicker));
    EXPECT_TRUE(w.shown(paths::kLevelSelection));
    EXPECT_EQ(w.prefs.getInt(keys::mode), 1);  // the screen's opening sets it back

    close();
    w.obj(paths::kModePicker).setActive(true);
    // Unlike Back on the level screen, this has no wait: the car screen is up before another frame
    // runs.
    w.tap(paths::kModePickerBackButton);
    EXPECT_TRUE(w.advertShowing(sc::AdSimKind::Interstitial));
    EXPECT_FALSE(w.shown(paths::kModePicker));
    EXPECT_TRUE(w.shown(paths::kCarSelection));
}

}  // namespace

namespace {

// The list shows the furthest open level whole; levels outside its viewport cannot be
// pressed until the player scrolls them in.
TEST_F(LevelSelectionTest, OnlyLevelsInsideTheListsViewportCanBePressed) {
    const std::string scrollPath = paths::kLevelScroll;
    auto& view = w.comp<sc::ScrollView>(paths::kLevelScroll);
    struct Case {
        int furthest;
        // For furthest level 15 the list stands at its right end, and 1 and 8 are samples of open
        // levels that have left the view on the left.
        std::vector<int> outside;  // open levels out of view
    } cases[] = {{1, {}}, {8, {}}, {15, {1, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.furthest);
        close();
        w.prefs.setInt(keys::unlockedLevel(1), c.furthest);
        open();
        // A tip may be up after opening and would block the list. It is tapped only while shown,
        // because tap() fails the test on a control that cannot be pressed.
        if (w.shown(paths::kLevelTip)) w.tap(paths::kLevelTipOkButton);
        const sc::Object& furthest = w.obj(levelPath(c.furthest));
        std::optional<sc::ScreenRect> seen = sc::visibleRect(furthest);
        ASSERT_TRUE(seen);
        // The visible part is as wide as the button itself, so the viewport cuts nothing off.
        EXPECT_FLOAT_EQ(seen->width, furthest.rect->width) << "shown whole";
        EXPECT_EQ(w.comp<sc::Button>(levelPath(c.furthest)).whyNotClickable(), "");
        for (int n : c.outside) {
            const std::string why = w.comp<sc::Button>(levelPath(n)).whyNotClickable();
            // A button scrolled out of the list may lie past the edge of the screen as well, so
            // either reason is accepted.
            EXPECT_TRUE(why.find("outside the visible part of '" + scrollPath + "'") != std::string::npos ||
                        why.find("off screen") != std::string::npos)
                << n << ": " << why;
        }
    }
    // A drag to the right brings the first levels back and pushes the last ones out.
    view.scrollBy(10000, 0);
    // The drag is far longer than the list, so the position has to stop at 0 and not run below it.
    EXPECT_EQ(view.horizontalPosition, 0);
    EXPECT_EQ(w.comp<sc::Button>(levelPath(1)).whyNotClickable(), "");
    EXPECT_NE(w.comp<sc::Button>(levelPath(15)).whyNotClickable().find(scrollPath), std::string::npos);
    // The point is (185, 420). With the list at its start, a touch there must reach the same
    // button that the path names.
    EXPECT_EQ(sc::buttonAt(w.engine, 90 + 20 + 75, 260 + 85 + 75), &w.comp<sc::Button>(levelPath(1)));
}

}  // namespace
