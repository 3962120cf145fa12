/*
 * Checks the arena controller's rules in whole scenes: the choice of level, car and sky at the
 * start, unlocks and payouts, failures, pause, reset, leaving, and what listeners hear when a
 * level ends. A test makes its own ArenaWorld, sets saved values and options, calls start(), and
 * then calls the controller's methods directly instead of driving the car to the event. A scene
 * change takes effect in a later frame, so tests run frames before they look at the new scene.
 * Sounds, commits and log lines are counted from a mark taken just before the action under test.
 */
#include <gtest/gtest.h>

#include <limits>

#include <set>

#include "arena_world.hpp"
#include "support/heard_ends.hpp"

namespace {

using arenatest::ArenaWorld;
using game::GameManager;
namespace keys = game::keys;

// ---------------------------------------------------------------- start-up

TEST(ArenaStart, BuildsTheChosenLevelAndCarAtTheSpawnPoint) {
    ArenaWorld w;
    // Volume 0 and the scale of 0.3 are deliberately wrong leftovers, so the values of 1 expected
    // below can only come from the start itself.
    w.engine.audio().setListenerVolume(0);
    w.prefs.setInt(keys::sound, 1);
    w.engine.time().setTimeScale(0.3f);
    w.start(1, 4, 2);
    GameManager& gm = w.gm();

    EXPECT_EQ(gm.activeLevelNo, 3);
    EXPECT_EQ(gm.selectedCar, 1);
    // Sound is on in the arena whatever the saved switch says.
    EXPECT_EQ(w.engine.audio().listenerVolume(), 1.0f);
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(w.level(i).activeSelf(), i == 3) << i;
    EXPECT_FALSE(gm.Cars[0]->activeSelf());
    EXPECT_TRUE(gm.Cars[1]->activeSelf());
    // This is where ResetCar puts the car, so a reset early in the level returns it to the spawn
    // point.
    EXPECT_EQ(gm.starPosition.get(), gm.levels[3]->carSpawnPosition.get());
    // The car is a physics body and may already have dropped a little in the two frames, hence
    // half a metre of slack. The camera rig is not a body and has to match almost exactly.
    EXPECT_LT(sc::distance(w.car().position(), arenatest::kSpawn), 0.5f);
    EXPECT_LT(sc::distance(gm.V_camlocation->position(), arenatest::kSpawn), 1e-4f);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(gm.V_camlocation->child(i)->get<sc::VirtualCamera>()->lookAt.get(), &w.car()) << i;
    EXPECT_EQ(w.chase().target.get(), &w.car());
    // Which of the five is drawn depends on the seed, so only the common prefix is checked here.
    EXPECT_EQ(w.engine.sky.name.substr(0, 3), "sky");
    // Not the versus scene: the rig stays on and the versus panel off.
    EXPECT_TRUE(gm.V_camlocation->activeSelf());
    EXPECT_FALSE(gm.vsPanel->activeSelf());
}

TEST(ArenaStart, TheSkyIsDrawnFromAllFive) {
    std::set<std::string> seen;
    // With even draws, a given sky is absent from all forty with a chance of 0.8 to the 40th,
    // about 0.013 %. The seeds are fixed, so the result is the same on every run.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        ArenaWorld w(seed);
        w.options.levels = 1;
        w.start(1, 1);
        seen.insert(w.engine.sky.name);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"sky0", "sky1", "sky2", "sky3", "sky4"}));
}

TEST(ArenaStart, OutOfRangeLevelAndCarNumbersAreClampedWithAWarning) {
    // An index is the number less 1: level 20 asks for index 19 and is held at 14, level 0 asks
    // for -1 and is held at 0. Subtracting 1 from the smallest 32-bit value would overflow, so
    // that limit is tried for the level and for the car.
    struct Case {
        int levelNo, vehicle;
        int wantLevel, wantCar;
    };
    const Case cases[] = {
        {20, 1, 14, 0},  // past the last level of the scene
        {0, 1, 0, 0},    // no level chosen yet
        {3, 0, 2, 0},    // "SelectedVehicle" never written
        {3, 9, 2, 1},    // a car number the scene does not have
        // Saved values anyone can edit, at the 32-bit limits: clamped, never overflowing.
        {3, std::numeric_limits<int32_t>::min(), 2, 0},
        {std::numeric_limits<int32_t>::min(), 1, 0, 0},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 14, 1},
    };
    for (const Case& c : cases) {
        ArenaWorld w;
        // Taken before start(), because the warning is logged while the scene starts.
        size_t mark = w.engine.log().mark();
        w.start(1, c.levelNo, c.vehicle);
        EXPECT_EQ(w.gm().activeLevelNo, c.wantLevel) << c.levelNo;
        EXPECT_EQ(w.gm().selectedCar, c.wantCar) << c.vehicle;
        EXPECT_TRUE(w.level(c.wantLevel).activeSelf());
        EXPECT_TRUE(w.car().activeSelf());
        bool warned = false;
        // Looks for a fragment of the text, so the wording around it may change but these words
        // have to stay.
        for (auto& line : w.engine.log().since(mark))
            warned |= line.level == sc::LogLevel::Warning && line.text.find("outside the scene") != std::string::npos;
        EXPECT_TRUE(warned) << c.levelNo << "/" << c.vehicle;
    }
}

TEST(ArenaStart, ModeFourPlaysARandomLevelFromThreeToElevenForItsLastThreeNumbers) {
    std::set<int> drawn;
    for (int levelNo : {13, 14, 15}) {
        for (uint64_t run = 1; run <= 30; ++run) {
            // The seeds run from 1301 to 1330, 1401 to 1430 and 1501 to 1530, so none of the
            // ninety worlds repeats another's draws.
            ArenaWorld w(uint64_t(levelNo) * 100 + run);
            w.start(4, levelNo);
            const int played = w.gm().activeLevelNo;
            // These are indices: 2 to 10 stand for levels 3 to 11.
            EXPECT_GE(played, 2) << levelNo;
            EXPECT_LE(played, 10) << levelNo;
            EXPECT_TRUE(w.level(played).activeSelf());
            drawn.insert(played);
        }
    }
    // Nine different values, each already known to lie between 2 and 10, can only be the complete
    // range.
    EXPECT_EQ(drawn.size(), 9u) << "every level from 3 to 11 comes up";

    // 12 is the last number that mode 4 plays as itself; substitution begins at 13.
    for (int levelNo : {1, 11, 12}) {
        ArenaWorld w;
        w.start(4, levelNo);
        EXPECT_EQ(w.gm().activeLevelNo, levelNo - 1);
    }
    ArenaWorld other;
    other.start(1, 13);
    EXPECT_EQ(other.gm().activeLevelNo, 12) << "only mode 4 substitutes";
}

TEST(ArenaStart, VersusSceneWaitsForTheVersusPanel) {
    ArenaWorld w;
    w.options.levels = 10;
    w.options.enemies = true;
    w.start(2, 3);
    GameManager& gm = w.gm();
    sc::Object& enemy = *gm.levels[2]->enemyCar;
    EXPECT_FALSE(gm.V_camlocation->activeSelf());
    EXPECT_TRUE(gm.vsPanel->activeSelf());
    EXPECT_FALSE(enemy.activeSelf());

    // Confirming the panel and starting the wait are separate calls, and the expectations below
    // are for the state after both.
    gm.VsPanelOk();
    gm.StartWaitforstart();
    EXPECT_TRUE(gm.V_camlocation->activeSelf());
    EXPECT_FALSE(gm.vsPanel->activeSelf());
    EXPECT_TRUE(enemy.activeSelf());
    // Only the opponent of the level being played is brought in.
    EXPECT_FALSE(gm.levels[1]->enemyCar->activeSelf());

    // Held for 5 s of game time, then physics moves it.
    const double t0 = w.gameTime();
    // The two checks bracket the 5 s from either side. A frame is 1/64 s, so a margin of 0.1 s
    // leaves about six frames for the release to fall a little early or late.
    w.runUntil([&] { return w.gameTime() - t0 >= 4.9; });
    EXPECT_TRUE(enemy.get<sc::RigidBody>()->isKinematic());
    w.runUntil([&] { return w.gameTime() - t0 >= 5.1; });
    EXPECT_FALSE(enemy.get<sc::RigidBody>()->isKinematic());
}

// ---------------------------------------------------------------- completion

struct CompletionCase {
    int mode;
    int levelNo;      // selectedLevelNo and "levelno" + mode
    int unlocked;     // "UnlockedLevel" + mode before
    int wantUnlocked;
    int wantPaid;
    // Kept apart from wantPanel because the two can go together: the last of ten levels shows the
    // panel and goes home, while the last of fifteen only goes home.
    bool wantHome;
    bool wantPanel;
};

class Completion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(Completion, UnlocksPaysAndEndsTheModeAsItsRulesSay) {
    const CompletionCase c = GetParam();
    ArenaWorld w;
    w.prefs.setInt(keys::unlockedLevel(c.mode), c.unlocked);
    w.prefs.setInt(keys::totalEarning, 1000);
    w.start(c.mode, c.levelNo);
    // Mode 2 opens behind the versus panel, so it is confirmed first, before the sound mark and
    // the commit count are taken.
    if (c.mode == 2) w.gm().VsPanelOk();
    size_t mark = w.engine.audio().mark();
    const int commits = w.prefs.commits();

    w.gm().Levelcomplete();
    // Reads as (paid or unlock changed) ? 1 : 0. A replay of level 3 with 5 open still pays and
    // needs one commit; level 15 in mode 1 neither pays nor unlocks and needs none.
    EXPECT_EQ(w.prefs.commits() - commits, c.wantPaid || c.wantUnlocked != c.unlocked ? 1 : 0)
        << "the unlock and the payout are saved together";
    EXPECT_EQ(w.prefs.getInt(keys::unlockedLevel(c.mode)), c.wantUnlocked);
    EXPECT_EQ(w.coins(), 1000 + c.wantPaid);
    EXPECT_EQ(w.gm().levelcompletePanel->activeSelf(), c.wantPanel);
    // The music stops exactly when the completion panel is shown, so on the last of fifteen levels
    // it is still on.
    EXPECT_EQ(w.gm().MusicBg->activeSelf(), !c.wantPanel);
    if (c.wantPanel) {
        EXPECT_EQ(w.gm().totalcoins->text, std::to_string(1000 + c.wantPaid));
        EXPECT_EQ(w.clipsSince(mark), std::vector<std::string>{"sfx/level_complete"});
    }
    // The checks through gm() come before this frame, because a mode's last level loads the menu
    // in it and gm() would then throw.
    w.engine.frame();
    EXPECT_EQ(w.engine.scenes().activeName(), c.wantHome ? "MainMenu" : "mode" + std::to_string(c.mode));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Completion,
    ::testing::Values(
        // mode, level, unlocked before -> after, paid, home, panel
        CompletionCase{1, 5, 5, 6, 600, false, true},      // the highest open level opens the next
        CompletionCase{1, 3, 5, 5, 600, false, true},      // a replay opens nothing, still pays
        CompletionCase{1, 14, 14, 15, 600, false, true},   // up to 15
        CompletionCase{1, 15, 15, 15, 0, true, false},     // the last of fifteen: home, no pay
        CompletionCase{2, 9, 9, 10, 600, false, true},     // up to 10 in a ten-level mode
        CompletionCase{2, 10, 10, 10, 600, true, true},    // the last of ten: home, pays, panel
        CompletionCase{3, 10, 10, 10, 600, true, true},
        CompletionCase{3, 4, 4, 5, 600, false, true},
        CompletionCase{4, 13, 13, 14, 600, false, true},   // the level number counts, not the level played
        CompletionCase{4, 15, 15, 15, 0, true, false},
        CompletionCase{5, 7, 7, 8, 600, false, true}));

// What the level end's listeners keep (the stunt layer's bests) goes in the same step as the
// unlock and the payout, for the last level of a mode too, which pays nothing and goes home.
TEST(ArenaCompletion, WhatTheLevelEndsListenersWriteIsSavedWithTheWin) {
    // Level 3 pays and unlocks, level 15 does neither. The single commit expected for level 15 is
    // therefore due to the listener's write alone; without a listener the table above expects
    // none.
    for (int level : {3, 15}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ArenaWorld w;
        sc::test::HeardEnds heard(w.engine);
        w.prefs.setInt(keys::unlockedLevel(1), level);
        w.start(1, level);
        int calls = 0;
        heard.atBests = [&](sc::Prefs& p) {
            ++calls;
            p.setInt("BestScore1_" + std::to_string(level), 1234);
        };
        const int commits = w.prefs.commits();
        w.gm().Levelcomplete();
        EXPECT_EQ(w.prefs.commits() - commits, 1);
        EXPECT_EQ(w.prefs.getInt("BestScore1_" + std::to_string(level)), 1234);
        // A repeated completion must not ask the listeners again, which would count calls up to 2.
        w.gm().Levelcomplete();
        EXPECT_EQ(calls, 1);
    }
}

TEST(ArenaCompletion, ASecondCompletionChangesNothing) {
    ArenaWorld w;
    w.prefs.setInt(keys::unlockedLevel(1), 2);
    w.start(1, 2);
    w.gm().Levelcomplete();
    // Marked after the first completion, so its own sound does not count against the second.
    size_t mark = w.engine.audio().mark();
    w.gm().Levelcomplete();
    EXPECT_EQ(w.coins(), 600);
    EXPECT_EQ(w.prefs.getInt(keys::unlockedLevel(1)), 3);
    EXPECT_TRUE(w.clipsSince(mark).empty());
}

TEST(ArenaCompletion, ThePayoutSaturatesAtTheLargestBalance) {
    ArenaWorld w;
    // Adding 600 would give 2147484000, which is 353 more than a signed 32-bit value can hold.
    w.prefs.setInt(keys::totalEarning, 2147483400);
    w.start(1, 2);
    w.gm().Levelcomplete();
    EXPECT_EQ(w.coins(), 2147483647);
}

TEST(ArenaCompletion, NextLevelAtTheLargestLevelNumberStaysThere) {
    ArenaWorld w;
    w.start(1, 4);
    // Written after start(), which would have clamped them to a level of the scene. This way an
    // ordinary level is running and only nextLevel() meets the limit, where adding 1 would
    // overflow.
    w.prefs.setInt(keys::levelNo(1), std::numeric_limits<int32_t>::max());
    game::Selections::selectedLevelNo = std::numeric_limits<int32_t>::max();
    w.gm().nextLevel();
    EXPECT_EQ(w.prefs.getInt(keys::levelNo(1)), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(game::Selections::selectedLevelNo, std::numeric_limits<int32_t>::max());
}

TEST(ArenaCompletion, NextLevelReloadsTheSceneWithTheFollowingLevel) {
    ArenaWorld w;
    w.start(1, 4);
    w.gm().Levelcomplete();
    w.gm().nextLevel();
    // The loading panel appears at once in the old scene; the reload follows only after some
    // frames.
    EXPECT_TRUE(w.gm().loading->activeSelf());
    EXPECT_EQ(game::Selections::selectedLevelNo, 5);
    EXPECT_EQ(w.prefs.getInt(keys::levelNo(1)), 5);
    // A new controller, not merely a different address: the old one's handle must read empty.
    sc::Ref<GameManager> old(&w.gm());
    // Waits for both halves of the change, the old controller gone and a new one present, for at
    // most 300 frames or about 4.7 s.
    ASSERT_TRUE(w.runUntil([&] { return !old && GameManager::instance; }, 300));
    // The new controller exists but may not have started; one more frame lets it choose its level
    // before activeLevelNo is read.
    w.engine.frame();
    EXPECT_EQ(w.engine.scenes().activeName(), "mode1");
    EXPECT_EQ(w.gm().activeLevelNo, 4);
    EXPECT_FALSE(w.gm().isCompleted);
}

// ---------------------------------------------------------------- failure

TEST(ArenaFailure, FirstFailureOffersASecondChanceLaterOnesShowTheFailureScreen) {
    ArenaWorld w;
    w.start(1, 2);
    GameManager& gm = w.gm();
    // Called directly, so each call counts as a failure of its own, with no fall or reset in
    // between.
    gm.Levelfailed();
    EXPECT_EQ(gm.failedtime(), 1);
    EXPECT_TRUE(gm.rewardedpanel->activeSelf());
    EXPECT_FALSE(gm.levelfailedPanel->activeSelf());
    gm.Levelfailed();
    EXPECT_EQ(gm.failedtime(), 2);
    EXPECT_TRUE(gm.levelfailedPanel->activeSelf());
    gm.Levelfailed();
    EXPECT_EQ(gm.failedtime(), 3);
    EXPECT_TRUE(gm.levelfailedPanel->activeSelf());
}

TEST(ArenaFailure, RestartCountsFromZeroAgain) {
    ArenaWorld w;
    w.start(1, 2);
    w.gm().Levelfailed();
    w.gm().Levelfailed();
    // A slowed game, as in a jump, to show that Restart brings the time scale back to 1.
    w.engine.time().setTimeScale(0.3f);
    w.gm().Restart();
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_TRUE(w.gm().loading->activeSelf());
    // A new controller, not merely a different address: the old one's handle must read empty.
    sc::Ref<GameManager> old(&w.gm());
    ASSERT_TRUE(w.runUntil([&] { return !old && GameManager::instance; }, 300));
    w.engine.frame();
    EXPECT_EQ(w.gm().failedtime(), 0);
    EXPECT_EQ(w.gm().activeLevelNo, 1);
    // The reload has to bring back the second chance as well as the zero count, so the first
    // failure is tried again on the new controller.
    w.gm().Levelfailed();
    EXPECT_TRUE(w.gm().rewardedpanel->activeSelf());
    EXPECT_FALSE(w.gm().levelfailedPanel->activeSelf());
}

// ---------------------------------------------------------------- pause, reset, home

TEST(ArenaPause, PauseStopsTheGameAndResumeBringsItBack) {
    ArenaWorld w;
    w.start(1, 1);
    GameManager& gm = w.gm();
    // The car has to be moving before the pause, or the check that it stands still would prove
    // nothing.
    w.launch(10);
    w.engine.frame();
    gm.PauseButton();
    EXPECT_EQ(w.engine.audio().listenerVolume(), 0.0f);
    EXPECT_FALSE(gm.MusicBg->activeSelf());
    EXPECT_EQ(w.engine.time().timeScale(), 0.0f);
    EXPECT_TRUE(gm.pausePanel->activeSelf());

    const sc::Vec3 where = w.car().position();
    const double game = w.gameTime();
    w.engine.runFrames(60);
    // Exact equality is meant: at time scale 0 not even a small physics step may reach the car.
    EXPECT_EQ(w.car().position(), where) << "nothing moves while paused";
    EXPECT_EQ(w.gameTime(), game);

    gm.ResumeButton();
    EXPECT_EQ(w.engine.audio().listenerVolume(), 1.0f);
    EXPECT_TRUE(gm.MusicBg->activeSelf());
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_FALSE(gm.pausePanel->activeSelf());
    w.engine.runFrames(10);
    EXPECT_GT(w.car().position().z, where.z);
}

TEST(ArenaReset, ResetCarDuringAJumpRestoresTimeAndTheFollowView) {
    ArenaWorld w;
    w.start(1, 1);
    GameManager& gm = w.gm();
    // About half a second for the car to settle on the ground before the jump is imitated.
    w.engine.runFrames(30);
    sc::Object& anchor = w.engine.create("Anchor");
    anchor.setPosition({4, 2, -300});
    // A quarter turn away from the start direction, so that a reset which moves the car but does
    // not turn it is noticed.
    anchor.setRotation(sc::Quat::euler(0, 90, 0));
    gm.starPosition = &anchor;
    // Speed, slow motion and the look-at view together imitate the middle of a jump; the reset has
    // to undo all three.
    w.launch(20);
    w.engine.time().setTimeScale(0.3f);
    w.chase().view = sc::ChaseCamera::View::LookAt;

    gm.ResetCar();
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_EQ(w.chase().view, sc::ChaseCamera::View::SmoothFollow);
    w.engine.frame();
    EXPECT_LT(sc::distance(w.car().position(), sc::Vec3{4, 2, -300}), 0.2f);
    EXPECT_LT(sc::angleBetween(w.car().rotation(), sc::Quat::euler(0, 90, 0)), 1.0f);
    // Not compared with zero, since physics acts on the car again in the frame after the reset.
    EXPECT_LT(w.body().velocity().length(), 1.0f);
    // The chase camera came with the car, behind it on the anchor, not on its way from the jump.
    const sc::Vec3 cam = w.chase().object().position();
    // A camera set back by distance and raised by height is never further away than their sum; 0.5
    // is slack. The jump began some 300 m from the anchor, so a camera still on its way would miss
    // this by far.
    EXPECT_LT(sc::distance(cam, sc::Vec3{4, 2, -300}), w.chase().distance + w.chase().height + 0.5f);
}

TEST(ArenaHome, HomeLoadsTheMainMenuAtOnceAndOnAnimationPlayHidesTheControls) {
    ArenaWorld w;
    w.start(3, 1);
    w.gm().OnAnimationPlay();
    EXPECT_FALSE(w.gm().controlPanel->activeSelf());
    w.gm().Home();
    // One frame is enough here, whereas nextLevel() and Restart() go through the loading panel
    // first.
    w.engine.frame();
    EXPECT_EQ(w.engine.scenes().activeName(), "MainMenu");
    EXPECT_FALSE(GameManager::instance) << "the old scene's controller reads as none";
}

TEST(ArenaHome, DeleteprefErasesEverythingAndReloadsTheScene) {
    ArenaWorld w;
    w.prefs.setInt(keys::totalEarning, 5000);
    w.prefs.setInt(keys::unlockedLevel(1), 9);
    w.start(1, 3);
    sc::Ref<GameManager> old(&w.gm());
    w.gm().deletepref();
    // This includes the mode, level and vehicle that start() had written, not only the two values
    // set above.
    EXPECT_EQ(w.prefs.entries().size(), 0u);
    w.engine.frame();
    w.engine.frame();
    EXPECT_EQ(w.engine.scenes().activeName(), "mode1");
    EXPECT_FALSE(old) << "the scene was built anew";
    EXPECT_TRUE(GameManager::instance);
}

// ---------------------------------------------------------------- the level's end

struct ArenaEndCase {
    const char* name;
    int mode, levelNo;
    // The complete list of ends in order, so an end that is told twice fails the test as well.
    std::vector<game::LevelOutcome> told;
    std::function<void(ArenaWorld&)> end;
};

class ArenaLevelEnd : public ::testing::TestWithParam<ArenaEndCase> {};

// The arena's ends go through the same service as the timed level's: a win, the failure
// after the second chance (the first failure is no end), or leaving by a control.
TEST_P(ArenaLevelEnd, IsToldWithTheLevelNumberTheLayoutAndTheCarPlayed) {
    const ArenaEndCase& c = GetParam();
    ArenaWorld w;
    sc::test::HeardEnds heard(w.engine);
    w.start(c.mode, c.levelNo, 2);
    // Car and level are noted before the end, because some cases leave the scene and gm() could
    // then throw. Later the car is only compared by address.
    sc::Object* car = &w.car();
    const int played = w.gm().activeLevelNo + 1;
    c.end(w);
    w.engine.frame();
    // Stops the test on a mismatch. Every case expects at least one end, so past this line the
    // list is known not to be empty and back() is valid.
    ASSERT_EQ(heard.outcomes(), c.told);
    const game::LevelRun& run = heard.heard.back().run;
    EXPECT_FALSE(run.timed);
    EXPECT_EQ(run.mode, c.mode);
    EXPECT_EQ(run.chosen, c.levelNo);
    // Differs from chosen when mode 4 swaps the level: for number 14 the run keeps 14 as chosen
    // and reports the level drawn as played.
    EXPECT_EQ(run.played, played);
    EXPECT_EQ(heard.heard.back().car, car);
    EXPECT_EQ(run.carIndex, 1);
    EXPECT_FALSE(run.endIsFinish) << "an arena run's finish is its finish line";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ArenaLevelEnd,
    ::testing::Values(
        ArenaEndCase{"Won", 1, 3, {game::LevelOutcome::Won},
                     [](ArenaWorld& w) {
                         // Once the run is won, neither the failures nor the move to the next
                         // level may add another end.
                         w.gm().Levelcomplete();
                         w.gm().Levelfailed();
                         w.gm().Levelfailed();  // no guard of its own, but the run is won
                         w.gm().nextLevel();
                     }},
        ArenaEndCase{"WonOnASwappedLevel", 4, 14, {game::LevelOutcome::Won}, [](ArenaWorld& w) { w.gm().Levelcomplete(); }},
        ArenaEndCase{"WonAtTheEndOfTheMode", 1, 15, {game::LevelOutcome::Won}, [](ArenaWorld& w) { w.gm().Levelcomplete(); }},
        ArenaEndCase{"LostAfterTheSecondChance", 1, 3, {game::LevelOutcome::Failed},
                     [](ArenaWorld& w) {
                         // The first call only offers the second chance, the second is the end
                         // that is told, and the third adds nothing.
                         w.gm().Levelfailed();
                         w.gm().Levelfailed();
                         w.gm().Levelfailed();
                     }},
        ArenaEndCase{"WonUnderTheFailurePanel", 1, 3, {game::LevelOutcome::Failed, game::LevelOutcome::Won},
                     [](ArenaWorld& w) {
                         // A failure that has been told does not block a later win, so this case
                         // expects two ends.
                         w.gm().Levelfailed();
                         w.gm().Levelfailed();
                         w.gm().Levelcomplete();
                     }},
        ArenaEndCase{"RestartedAfterAFirstFailure", 2, 5, {game::LevelOutcome::Left},
                     [](ArenaWorld& w) {
                         // A first failure is not told, so leaving afterwards counts as Left and
                         // not as Failed.
                         w.gm().Levelfailed();
                         w.gm().Restart();
                     }},
        ArenaEndCase{"WentHome", 5, 1, {game::LevelOutcome::Left}, [](ArenaWorld& w) { w.gm().Home(); }}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
