/*
 * Plays runs of the timed level through its manager, from the intro over displays, pause, switches
 * and loading to completion and failure, and checks the texts, panels, stored keys and clocks. A
 * test first sets the stored values, the life or the intro length it needs on its TimedWorld, then
 * starts the level and calls the manager's button methods or steps frames. Delays are measured on
 * game time or on real time, which part ways in a pause and in the slow motion after a failure.
 * Waits end on a frame boundary, hence the tolerance of two frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "timed_world.hpp"

namespace {

using game::GameManagerScript;
using timedtest::kFrame;
using timedtest::kFramesPerSecond;
using timedtest::TimedWorld;
namespace keys = game::keys;

// ---------------------------------------------------------------- intro

TEST(TimedIntro, HoldsTheCarUntilTheClipEndsThenHandsItOverAndStartsTheCountdown) {
    TimedWorld w;
    game::Selections::vehicleIndex = 1;
    // Longer than the camera's delay, so that the camera comes on while the intro is still
    // running; the next test has the opposite order.
    w.introSeconds = 6;
    w.load();
    GameManagerScript& gm = w.gm();
    EXPECT_EQ(gm.activeCar.get(), gm.cars[1].get());
    EXPECT_TRUE(w.car().activeSelf());
    EXPECT_FALSE(w.controller().enabled()) << "the car cannot be driven during the intro";
    EXPECT_TRUE(w.shown(gm.startAnimator));
    EXPECT_FALSE(w.shown(gm.gamePanel));
    EXPECT_FALSE(w.shown(gm.vehicleCam));
    EXPECT_FALSE(w.shown(gm.backGroundMusic));
    EXPECT_EQ(gm.speedOMeter->minValue, 0.0f);
    EXPECT_EQ(w.text(gm.timeRemainingText), " 90Sec");

    // Both delays below are measured from this one moment: the camera's, and the 6 s of the intro.
    const double t0 = w.gameTime();
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.vehicleCam); }, 10));
    EXPECT_NEAR(w.gameTime() - t0, GameManagerScript::kCameraOnSeconds, 2 * kFrame);
    EXPECT_FALSE(gm.isGameStarted);
    ASSERT_TRUE(w.runUntil([&] { return gm.isGameStarted; }, 10));
    EXPECT_NEAR(w.gameTime() - t0, 6, 2 * kFrame);
    EXPECT_TRUE(w.controller().enabled());
    EXPECT_TRUE(gm.isTimerOn);
    EXPECT_FALSE(w.shown(gm.startAnimator));
    EXPECT_TRUE(w.shown(gm.gamePanel));
    EXPECT_TRUE(w.shown(gm.backGroundMusic));
    EXPECT_EQ(game::VehicleNitro::instance->Cam.get(), gm.vehicleCam.get()) << "the nitro gets the main camera";
}

// With a 3 s intro play begins before the camera is switched on. The nitro gets its camera at the
// start of play, so it is left with null, while the camera still comes on at its usual time from
// the same t0.
TEST(TimedIntro, AnIntroShorterThanTheCameraStartsPlayFirstAndTheNitroFindsNoCamera) {
    TimedWorld w;
    w.introSeconds = 3;
    w.load();
    GameManagerScript& gm = w.gm();
    const double t0 = w.gameTime();
    ASSERT_TRUE(w.runUntil([&] { return gm.isGameStarted; }, 10));
    EXPECT_NEAR(w.gameTime() - t0, 3, 2 * kFrame);
    EXPECT_FALSE(w.shown(gm.vehicleCam));
    EXPECT_EQ(game::VehicleNitro::instance->Cam.get(), nullptr) << "only an active object is found by its tag";
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.vehicleCam); }, 3));
    EXPECT_NEAR(w.gameTime() - t0, GameManagerScript::kCameraOnSeconds, 2 * kFrame);
}

// With two cars in the scene, index 7 is brought down to 1 and the level goes on; the warning
// names both numbers.
TEST(TimedIntro, AnOutOfRangeCarIndexTakesTheLastCarWithAWarning) {
    TimedWorld w;
    game::Selections::vehicleIndex = 7;
    w.load();
    EXPECT_EQ(w.gm().activeCar.get(), w.gm().cars[1].get());
    EXPECT_TRUE(w.engine.log().contains("car index 7 is outside the scene's 2 cars"));
}

// ---------------------------------------------------------------- displays

TEST(TimedDisplays, CountdownReadsSecondsBelowAMinuteAndMinutesAbove) {
    TimedWorld w;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    // 30.4 s of play from 90 s: 59.6 s left.
    const float start = gm.levelTime;
    while (start - gm.levelTime < 30.4f - 1e-4f) w.engine.frame();
    // The fraction is cut, not rounded: 59.6 s left reads 59.
    EXPECT_EQ(w.text(gm.timeRemainingText), "0 : 59 ");

    struct Case {
        float left;
        const char* shows;
    };
    // Each value is set one frame too high, because the next frame takes kFrame off before the
    // text is made. 125.7 s reads 2:05, two minutes and 5.7 s cut to 5; exactly 60 s already takes
    // the minutes form.
    for (Case c : {Case{60.0f + kFrame, "1:00"}, Case{125.7f + kFrame, "2:05"}, Case{45.5f + kFrame, "0 : 45 "}}) {
        gm.levelTime = c.left;
        w.engine.frame();
        EXPECT_EQ(w.text(gm.timeRemainingText), c.shows) << c.left - kFrame << " s left";
    }
}

TEST(TimedDisplays, TheLastHundredthShowsZeroForOneFrameThenTimeIsOver) {
    TimedWorld w(1);
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    gm.levelTime = 0.01f;
    // This frame uses up more than the 0.01 s left, yet it only shows zero. The level fails on the
    // next frame, which finds the countdown already below zero when it begins.
    w.engine.frame(0.02f);
    EXPECT_EQ(w.text(gm.timeRemainingText), "0 : 0 ");
    EXPECT_FALSE(gm.isLevelFailed);
    w.engine.frame(0.02f);
    EXPECT_TRUE(gm.isLevelFailed);
    EXPECT_EQ(*w.prefs.getString(keys::gameOver), "TimeUp");
}

TEST(TimedDisplays, SpeedIsShownWithoutSignAndTheGaugeNeverGoesBelowZero) {
    struct Case {
        float metresPerSecond;
        const char* shows;
        bool gaugeAtZero;
    };
    // The text drops both sign and fraction: -2.8 m/s is 10.08 km/h backwards and reads 10, while
    // the gauge is held at 0. 24.3 m/s is 87.48 km/h and reads 87, with the gauge keeping the
    // fraction.
    for (Case c : {Case{-2.8f, "10 ", true}, Case{24.3f, "87 ", false}}) {
        TimedWorld w;
        w.startPlaying();
        GameManagerScript& gm = w.gm();
        // Taken along the car's own forward direction, so that a negative speed means reversing
        // whichever way the car faces.
        w.body().setVelocity(w.car().forward() * c.metresPerSecond);
        w.engine.frame();
        const float v = w.controller().speed() * 3.6f;
        // A physics tick may change the speed a little. This makes sure that the whole km/h are
        // still those the case expects, before the text is blamed; stof() ignores the trailing
        // space.
        ASSERT_EQ(std::trunc(std::fabs(v)), std::stof(c.shows)) << "the car kept its speed through the tick";
        EXPECT_EQ(w.text(gm.carSpeedText), c.shows);
        if (c.gaugeAtZero)
            EXPECT_EQ(gm.speedOMeter->value(), 0.0f);
        else
            EXPECT_NEAR(gm.speedOMeter->value(), v, 1e-3f);
        // The gear, too, is shown without its sign.
        EXPECT_EQ(w.text(gm.gearText), std::to_string(std::abs(w.controller().currentGear())) + " ");
    }
}

TEST(TimedDisplays, NothingAdvancesDuringTheIntro) {
    TimedWorld w;
    w.load();
    w.runSeconds(2);
    EXPECT_EQ(w.gm().levelTime, 90.0f);
    // This opening text has another form than the running countdown, so finding it after 2 s also
    // shows that the countdown has not written anything yet.
    EXPECT_EQ(w.text(w.gm().timeRemainingText), " 90Sec");
}

// ---------------------------------------------------------------- pause, sound, vibration

TEST(TimedPause, IsIgnoredDuringTheIntroAndAfterTheEnd) {
    TimedWorld w;
    w.load();
    w.gm().PauseButton();
    EXPECT_FALSE(w.gm().isGamePaused);
    // Checked besides the flag, since a refused pause that still stopped the clock would freeze
    // the intro.
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);

    ASSERT_TRUE(w.runUntil([&] { return w.gm().isGameStarted; }));
    w.gm().LevelCompleted();
    w.gm().PauseButton();
    EXPECT_FALSE(w.gm().isGamePaused);
    EXPECT_FALSE(w.shown(w.gm().pausePanel));
}

// A pause is allowed between a failure and its second chance. The step that opens the panel waits
// on game time, which stands still at time scale 0, so running on for 5 s does not bring it; after
// the resume it follows within 2 s.
TEST(TimedPause, PausesWhileASecondChanceIsPendingAndHoldsItsDelayedStep) {
    TimedWorld w;
    w.life = 1;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    gm.LevelFailed();
    gm.PauseButton();
    EXPECT_TRUE(gm.isGamePaused);
    EXPECT_TRUE(w.shown(gm.pausePanel));
    EXPECT_EQ(w.engine.time().timeScale(), 0.0f);
    EXPECT_EQ(w.engine.audio().listenerVolume(), 0.0f);
    w.runSeconds(5);
    EXPECT_FALSE(w.shown(gm.oneMoreChancePanel)) << "the 1.5 s step waits on game time";
    gm.ResumeButton();
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_EQ(w.engine.audio().listenerVolume(), 1.0f);
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.oneMoreChancePanel); }, 2));
}

TEST(TimedPause, ResumingWithTheSoundOffKeepsTheGameSilent) {
    TimedWorld w;
    // For this key a stored 1 means off and 0 means on; the vibration key works the same way.
    w.prefs.setInt(keys::sound, 1);
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    EXPECT_FALSE(gm.isSoundOn);
    EXPECT_TRUE(w.shown(gm.soundOffLine));
    gm.PauseButton();
    gm.ResumeButton();
    EXPECT_FALSE(gm.isGamePaused);
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    // A resume goes by the sound switch: it sets the clock running again but does not simply put
    // the volume back to 1.
    EXPECT_EQ(w.engine.audio().listenerVolume(), 0.0f);
}

TEST(TimedSwitches, SoundAndVibrationToggleTheirKeysAndMarkers) {
    TimedWorld w;
    w.prefs.setInt(keys::vibration, 1);
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    EXPECT_TRUE(w.shown(gm.vibrateOffLine));
    EXPECT_FALSE(w.shown(gm.soundOffLine));

    gm.SoundButton();
    EXPECT_EQ(w.prefs.getInt(keys::sound), 1);
    EXPECT_EQ(w.engine.audio().listenerVolume(), 0.0f);
    EXPECT_TRUE(w.shown(gm.soundOffLine));
    gm.SoundButton();
    EXPECT_EQ(w.prefs.getInt(keys::sound), 0);
    EXPECT_EQ(w.engine.audio().listenerVolume(), 1.0f);
    EXPECT_TRUE(gm.isSoundOn);

    // Called once with the switch off and once after it is turned on; the count of 1 at the end
    // belongs to the second call alone.
    gm.VibrationControl();
    EXPECT_EQ(w.engine.device().vibrations(), 0) << "vibration is off";
    gm.VibrateButton();
    EXPECT_EQ(w.prefs.getInt(keys::vibration), 0);
    EXPECT_FALSE(w.shown(gm.vibrateOffLine));
    gm.VibrationControl();
    EXPECT_EQ(w.engine.device().vibrations(), 1);
}

TEST(TimedSwitches, TheRatingButtonOpensTheStorePageRemembersAndCloses) {
    TimedWorld w;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    gm.rateUsPanel->setActive(true);
    gm.RateUsButton("https://example.com/store");
    ASSERT_EQ(w.engine.device().openedUrls().size(), 1u);
    // This stored 1 is also what keeps a later win from asking for a rating again.
    EXPECT_EQ(w.prefs.getInt(keys::rateUs), 1);
    EXPECT_FALSE(w.shown(gm.rateUsPanel));
}

// ---------------------------------------------------------------- loading

TEST(TimedLoading, RestartReloadsTheSceneShowingTheBarFromZeroToAHundred) {
    TimedWorld w;
    std::vector<std::string> seen;
    w.decorate = [&](sc::Engine& e, GameManagerScript& gm) {
        auto& recorder = e.create("Recorder").add<timedtest::TextRecorder>();
        recorder.text = gm.loadingPercentageText;
        recorder.seen = &seen;
    };
    w.startPlaying();
    // Kept to tell the reload: the restart is done once the live instance is another one. After
    // that the pointer must not be followed.
    GameManagerScript* first = &w.gm();
    // Paused first, so that the restart has a stopped clock and an open pause panel to undo.
    first->PauseButton();
    first->RestartButton();
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_FALSE(first->isGamePaused);
    EXPECT_TRUE(w.shown(first->loadingPanel));
    EXPECT_FALSE(w.shown(first->pausePanel));
    EXPECT_EQ(w.text(first->loadingPercentageText), " 0%");
    // Keeps the reloaded scene from getting a recorder of its own, whose texts would follow the
    // old scene's in `seen` and spoil the check of the last one.
    w.decorate = nullptr;
    // Drops what was recorded before the restart, so that the first entry belongs to the loading.
    seen.clear();
    ASSERT_TRUE(w.runUntil([&] { return game::GameManagerScript::instance.get() != first; }, 2));
    ASSERT_FALSE(seen.empty());
    // Progress counts up to 0.9 here, and 0.9 x 112 is 100.8, shown as 100.
    EXPECT_EQ(seen.back(), " 100%") << "0.9 x 112 fills the bar";
    EXPECT_EQ(seen.front(), " 0%");
    w.engine.frame();
    EXPECT_FALSE(w.gm().isGameStarted) << "a fresh run of the level, in its intro";
}

TEST(TimedLoading, HomeLoadsTheHub) {
    TimedWorld w;
    w.startPlaying();
    w.gm().HomeButton();
    ASSERT_TRUE(w.runUntil([&] { return w.sceneIs("HomeMarker"); }, 2));
}

// ---------------------------------------------------------------- completion

TEST(TimedCompletion, PaysBetween500And898AndTheBalanceGrowsByExactlyThat) {
    std::set<int> payouts;
    // The payout is drawn at random, so one seed would show a single pair. A bonus of 200 to 399
    // and an earning of 300 to 499 add up to 500 at the least and 898 at the most.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        TimedWorld w(seed);
        // A balance other than 0, so that adding the payout can be told from overwriting with it.
        w.prefs.setInt(keys::totalEarning, 1000);
        w.prefs.setInt(keys::level, 1);
        w.startPlaying();
        GameManagerScript& gm = w.gm();
        gm.LevelCompleted();
        EXPECT_GE(gm.bonus, 200);
        EXPECT_LE(gm.bonus, 399);
        EXPECT_GE(gm.earning, 300);
        EXPECT_LE(gm.earning, 499);
        EXPECT_EQ(gm.finalScore, gm.bonus + gm.earning);
        EXPECT_EQ(w.prefs.getInt(keys::earning), gm.finalScore);
        EXPECT_EQ(w.prefs.getInt(keys::totalEarning), 1000 + gm.finalScore);
        EXPECT_EQ(*w.prefs.getString(keys::gameOver), "LevelComplete");
        payouts.insert(gm.finalScore);
    }
    // The set drops repeats, so a few of the twelve runs may pay the same without failing the
    // test.
    EXPECT_GT(payouts.size(), 6u) << "the payout is drawn, not fixed";
}

TEST(TimedCompletion, SavesTheOutcomePayoutBalanceAndUnlockTogether) {
    TimedWorld w;
    w.prefs.setInt(keys::level, 2);
    // Level 2 is also the highest open one, so the win opens level 3 and the unlock key is among
    // the writes.
    w.prefs.setInt(keys::timedUnlockedLevel, 2);
    w.startPlaying();
    // The start of the level and the two values set above are recorded as well; both lists are
    // emptied so that only the completion's writes remain.
    w.prefs.transactions.clear();
    w.prefs.loose.clear();
    w.gm().LevelCompleted();
    ASSERT_EQ(w.prefs.transactions.size(), 1u);
    // Compares the order of the writes as well as their keys.
    EXPECT_EQ(w.prefs.transactions[0],
              (std::vector<std::string>{"GameOver", "Earning", "TotalEarning", "UnlockedLevel"}));
    EXPECT_TRUE(w.prefs.loose.empty());
}

// What an observer keeps of the run (the stunt layer's bests) goes in the completion's own
// step, once; a level that is lost or left never calls it.
TEST(TimedCompletion, TheLevelEndHookWritesInsideTheCompletionsStepOnlyOnAWin) {
    TimedWorld w;
    w.prefs.setInt(keys::level, 2);
    w.prefs.setInt(keys::timedUnlockedLevel, 2);
    int calls = 0;
    w.decorate = [&](sc::Engine&, GameManagerScript& gm) {
        gm.onLevelEnd = [&](sc::Prefs& p) {
            ++calls;
            p.setInt("BestTime0_2", 1234);
        };
    };
    w.startPlaying();
    w.prefs.transactions.clear();
    w.gm().LevelCompleted();
    // The repeated call must add neither a transaction nor a call of the hook.
    w.gm().LevelCompleted();
    ASSERT_EQ(w.prefs.transactions.size(), 1u);
    // The hook's key stands first: it runs inside the completion's transaction, ahead of the
    // manager's own writes.
    EXPECT_EQ(w.prefs.transactions[0],
              (std::vector<std::string>{"BestTime0_2", "GameOver", "Earning", "TotalEarning", "UnlockedLevel"}));
    EXPECT_EQ(calls, 1);

    for (const char* end : {"time over", "declined", "home"}) {
        SCOPED_TRACE(end);
        TimedWorld lost;
        // The same hook, and through it the same counter, which is why `calls` goes back to 0 for
        // each ending.
        lost.decorate = w.decorate;
        calls = 0;
        lost.startPlaying();
        if (std::string(end) == "time over") {
            lost.gm().levelTime = -1;
            lost.engine.frame();
        } else if (std::string(end) == "declined") {
            lost.gm().LevelFailed();
            // Lets the 1.5 s step after the failure pass, so that the level is given up with the
            // second chance already on offer.
            lost.runSeconds(2);
            lost.gm().GameFailed();
        } else {
            lost.gm().PauseButton();
            lost.gm().HomeButton();
            ASSERT_TRUE(lost.runUntil([&] { return lost.sceneIs("HomeMarker"); }, 2));
        }
        // Gives the delayed steps of each ending time to run, so that a late call of the hook
        // would still be counted.
        lost.runSeconds(4);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(lost.prefs.getInt("BestTime0_2"), 0);
    }
}

TEST(TimedFailure, TimeOverSavesItsOutcomeInOneStep) {
    TimedWorld w;
    w.startPlaying();
    w.prefs.transactions.clear();
    w.gm().levelTime = -1;
    w.engine.frame();
    ASSERT_EQ(w.prefs.transactions.size(), 1u);
    // Earning appears twice because it is written twice within the step, and the recorder keeps
    // each write.
    EXPECT_EQ(w.prefs.transactions[0], (std::vector<std::string>{"Earning", "Time", "GameOver", "Earning"}));
    EXPECT_TRUE(w.prefs.loose.empty());
}

TEST(TimedCompletion, ASecondCompletionAndALaterFailureChangeNothing) {
    TimedWorld w;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    gm.LevelCompleted();
    const int total = w.prefs.getInt(keys::totalEarning);
    gm.LevelCompleted();
    gm.LevelFailed();
    gm.GameFailed();
    EXPECT_EQ(w.prefs.getInt(keys::totalEarning), total);
    EXPECT_FALSE(gm.isLevelFailed);
    EXPECT_EQ(*w.prefs.getString(keys::gameOver), "LevelComplete") << "a won level is never reported lost";
    EXPECT_EQ(w.prefs.getInt(keys::earning), gm.finalScore);
    // A failure would have slowed the clock to kFailedTimeScale, so a scale of 1 shows that
    // neither late call got through.
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
}

TEST(TimedCompletion, IsIgnoredDuringTheIntroAndWhilePaused) {
    TimedWorld w;
    w.load();
    // Dropped and not put off: once play begins, the level is still not completed.
    w.gm().LevelCompleted();
    EXPECT_FALSE(w.gm().isLevelCompleted);
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isGameStarted; }));
    w.gm().PauseButton();
    w.gm().LevelCompleted();
    EXPECT_FALSE(w.gm().isLevelCompleted);
}

TEST(TimedCompletion, UnlocksTheNextLevelOnlyFromTheHighestOpenOne) {
    struct Case {
        int level, unlocked, after;
    };
    // A win opens the next level only when the level played is the highest open one: 5 with 5 open
    // gives 6. Replaying 5 with 7 open leaves 7, so older levels can be won again without taking
    // progress back.
    for (Case c : {Case{5, 5, 6}, Case{5, 7, 7}, Case{3, 3, 4}, Case{2, 3, 3}}) {
        TimedWorld w;
        w.prefs.setInt(keys::level, c.level);
        w.prefs.setInt(keys::timedUnlockedLevel, c.unlocked);
        w.startPlaying();
        w.gm().LevelCompleted();
        EXPECT_EQ(w.prefs.getInt(keys::timedUnlockedLevel), c.after) << "level " << c.level << ", unlocked " << c.unlocked;
        EXPECT_EQ(w.prefs.getInt(keys::unlockedLevel(1)), 0) << "a key of its own";
    }
}

TEST(TimedCompletion, CelebratesThenShowsTheResultsWithTheirFigures) {
    TimedWorld w;
    w.prefs.setInt(keys::level, 1);
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    const size_t mark = w.engine.audio().mark();
    // The results must show this time as 0:45, again with the fraction cut.
    gm.levelTime = 45.8f;
    gm.LevelCompleted();
    EXPECT_FALSE(w.shown(gm.gamePanel));
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_EQ(gm.vehicleCam->get<sc::ChaseCamera>()->target.get(), nullptr) << "the camera stops following";
    EXPECT_EQ(w.engine.device().vibrations(), 1);

    // The wait for the celebration is measured on game time, the one for the results panel further
    // down on real time.
    const double t0 = w.gameTime();
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.finalAnimatedCharacter); }, 5));
    EXPECT_NEAR(w.gameTime() - t0, GameManagerScript::kCompleteAnimationsDelay, 2 * kFrame);
    EXPECT_TRUE(gm.finalAnimatedCharacter->child(0)->child(0)->activeSelf());
    EXPECT_FALSE(w.shown(gm.vehicleCam));
    EXPECT_FALSE(w.car().activeSelf());
    EXPECT_FALSE(w.shown(gm.backGroundMusic));
    bool completeSound = false;
    // Other sounds may play as well; it is enough that this clip is among those since the mark.
    for (const auto& p : w.engine.audio().since(mark)) completeSound |= p.clip == "sfx/level_complete";
    EXPECT_TRUE(completeSound);

    // The panel's delay counts from the moment the character appears, not from the win.
    const double r0 = w.realTime();
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.levelCompletePanel); }, 5));
    EXPECT_NEAR(w.realTime() - r0, gm.levelCompleteTime, 2 * kFrame);
    // The figures change for a while before they settle: not yet after 1 s of the panel, but by 3
    // s.
    w.runSeconds(1);
    EXPECT_NE(w.text(gm.finalTime), " 0:45") << "still scrambling";
    w.runSeconds(2);
    EXPECT_EQ(w.text(gm.finalTime), " 0:45");
    EXPECT_EQ(w.text(gm.earningText), " " + std::to_string(gm.earning));
    EXPECT_EQ(w.text(gm.bonusText), " " + std::to_string(gm.bonus));
    EXPECT_EQ(w.text(gm.finalScoreText), " " + std::to_string(gm.finalScore));
    EXPECT_FALSE(w.shown(gm.rateUsPanel)) << "level 1 asks for no rating";
}

TEST(TimedCompletion, AsksForARatingOnEveryThirdLevelOnce) {
    struct Case {
        int level, rateUs;
        bool asks;
    };
    // Levels that 3 divides ask, and 0 is one of them; 4 leaves a remainder and does not. A stored
    // 1 silences even level 3.
    for (Case c : {Case{3, 0, true}, Case{0, 0, true}, Case{6, 0, true}, Case{4, 0, false}, Case{3, 1, false}}) {
        TimedWorld w;
        w.prefs.setInt(keys::level, c.level);
        w.prefs.setInt(keys::rateUs, c.rateUs);
        w.startPlaying();
        w.gm().LevelCompleted();
        ASSERT_TRUE(w.runUntil([&] { return w.shown(w.gm().levelCompletePanel); }, 10));
        EXPECT_EQ(w.shown(w.gm().rateUsPanel), c.asks) << "level " << c.level << ", RateUs " << c.rateUs;
        // The key turns 1 as soon as the panel is shown, without a press on it, which is what
        // limits the question to once; a 1 stored earlier stays.
        EXPECT_EQ(w.prefs.getInt(keys::rateUs), c.asks || c.rateUs ? 1 : 0);
    }
}

TEST(TimedCompletion, NextGoesToTheFollowingLevelAndFromTheLastOneHome) {
    struct Case {
        int level;
        int levelAfter;
        const char* lands;
    };
    // 20 is the last level. From 19 the stored level moves to 20 and the same scene loads again;
    // from 20 it stays at 20 and the hub opens.
    for (Case c : {Case{19, 20, "GamePlay"}, Case{20, 20, "Home"}, Case{1, 2, "GamePlay"}}) {
        TimedWorld w;
        w.prefs.setInt(keys::level, c.level);
        w.startPlaying();
        GameManagerScript* gm = &w.gm();
        gm->LevelCompleted();
        // Pressed right after the win, with neither the celebration nor the results awaited.
        gm->NextButton();
        EXPECT_TRUE(w.shown(gm->loadingPanel));
        EXPECT_EQ(w.prefs.getInt(keys::level), c.levelAfter) << "next on " << c.level;
        ASSERT_TRUE(w.runUntil([&] { return game::GameManagerScript::instance.get() != gm; }, 2));
        w.engine.frame();
        EXPECT_EQ(w.engine.scenes().activeName(), c.lands) << "next on " << c.level;
    }
}

// ---------------------------------------------------------------- failure and time over

TEST(TimedFailure, TimeOverFailsAtOnceWithoutASecondChance) {
    TimedWorld w;
    // A life would bring the car back after an ordinary failure; time over has to pass it by.
    w.life = 1;
    // Left as if by an earlier run, so that the zeros below prove a reset and the unchanged 100
    // proves that the balance is not touched.
    w.prefs.setInt(keys::earning, 640);
    w.prefs.setInt(keys::time, 12);
    w.prefs.setInt(keys::totalEarning, 100);
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    gm.levelTime = -0.5f;
    w.engine.frame();
    EXPECT_TRUE(gm.isLevelFailed);
    EXPECT_FALSE(gm.isTimerOn);
    EXPECT_EQ(w.text(gm.levelFailedText), "Time's UP ! ");
    EXPECT_EQ(*w.prefs.getString(keys::gameOver), "TimeUp");
    EXPECT_EQ(w.prefs.getInt(keys::earning), 0);
    EXPECT_EQ(w.prefs.getInt(keys::time), 0);
    EXPECT_EQ(w.prefs.getInt(keys::totalEarning), 100) << "pays nothing";
    EXPECT_EQ(w.engine.time().timeScale(), GameManagerScript::kFailedTimeScale);
    EXPECT_FALSE(w.shown(gm.gamePanel));

    // The game is in slow motion by now, so the same wait would measure differently on game time.
    const double r0 = w.realTime();
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.levelFailedPanel); }, 10));
    EXPECT_NEAR(w.realTime() - r0, gm.levelFailedTime, 2 * kFrame) << "real time, not slow motion";
    // Runs on after the panel, so that a second-chance step arriving late would be seen.
    w.runSeconds(3);
    EXPECT_FALSE(w.shown(gm.oneMoreChancePanel));
    EXPECT_FALSE(w.shown(gm.watchVideoPanel));
}

TEST(TimedFailure, WithALifeEveryFailureBringsTheCarBackAfterThePanelsClip) {
    TimedWorld w;
    w.life = 1;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    // Two rounds, since the first failure must not use up the life for the second.
    for (int failure = 1; failure <= 2; ++failure) {
        w.teleport({40, 3, 200});
        gm.LevelFailed();
        EXPECT_FALSE(gm.isTimerOn);
        const float left = gm.levelTime;
        const double t0 = w.gameTime();
        ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.oneMoreChancePanel); }, 3));
        EXPECT_NEAR(w.gameTime() - t0, GameManagerScript::kSecondChanceDelay, 2 * kFrame);
        EXPECT_EQ(gm.levelTime, left) << "the countdown stays stopped";
        ASSERT_TRUE(w.runUntil([&] { return !w.shown(gm.oneMoreChancePanel); }, 3));
        // The 1.5 s until the panel opens plus the length of its clip, both counted from the
        // failure.
        EXPECT_NEAR(w.gameTime() - t0, 1.5 + timedtest::kOneMoreChanceSeconds, 2 * kFrame);
        EXPECT_TRUE(gm.isTimerOn);
        w.engine.runFrames(2);
        EXPECT_LT(sc::distance(w.car().position(), w.respawn().position()), 2.0f) << "failure " << failure;
        EXPECT_FALSE(gm.isLevelFailed);
    }
}

TEST(TimedFailure, WithoutALifeTheWatchVideoPanelWaitsForItsControls) {
    TimedWorld w;
    w.life = 0;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    gm.LevelFailed();
    const float left = gm.levelTime;
    const double t0 = w.gameTime();
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.watchVideoPanel); }, 3));
    EXPECT_NEAR(w.gameTime() - t0, GameManagerScript::kSecondChanceDelay, 2 * kFrame);
    // With nobody pressing anything, the offer stays open and the countdown stays stopped; there
    // is no time limit that decides for the player.
    w.runSeconds(20);
    EXPECT_TRUE(w.shown(gm.watchVideoPanel));
    EXPECT_EQ(gm.levelTime, left);
    EXPECT_FALSE(gm.isLevelFailed);

    // Turning the offer down is what makes the failure final; the level was not marked as failed
    // until now.
    gm.GameFailed();
    EXPECT_FALSE(w.shown(gm.watchVideoPanel));
    EXPECT_EQ(w.text(gm.levelFailedText), " Level Failed !");
    EXPECT_EQ(*w.prefs.getString(keys::gameOver), "LevelFailed");
    EXPECT_EQ(w.engine.time().timeScale(), GameManagerScript::kFailedTimeScale);
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.levelFailedPanel); }, 5));
}

TEST(TimedFailure, AWatchedAdvertBringsTheCarBackOnceAndTheNextFailureIsFinal) {
    TimedWorld w;
    w.withAdManager = true;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    game::AdManager& ads = *game::AdManager::Instance().get();
    w.teleport({40, 3, 200});
    gm.LevelFailed();
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.watchVideoPanel); }, 3));
    // The offer listens only while its panel is up: one listener here, none after the reward.
    ASSERT_EQ(ads.onRewardedAdComplete.size(), 1u) << "the panel listens while it is up";
    gm.watchVideoPanel->get<game::WatchVideoOffer>()->WatchVideoButton();
    // Raised by hand in place of an advert that has been watched to its end.
    ads.onRewardedAdComplete.raise();
    EXPECT_FALSE(w.shown(gm.watchVideoPanel));
    EXPECT_EQ(ads.onRewardedAdComplete.size(), 0u);
    EXPECT_TRUE(gm.isTimerOn);
    EXPECT_TRUE(gm.isVideoWatched);
    w.engine.runFrames(2);
    EXPECT_LT(sc::distance(w.car().position(), w.respawn().position()), 2.0f);

    // With the advert already used, this failure is final within the call itself, with no panel
    // and no delay.
    gm.LevelFailed();
    EXPECT_TRUE(gm.isLevelFailed) << "one advert per run";
}

TEST(TimedFailure, DecliningTwiceFailsTheLevelOnce) {
    TimedWorld w;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    const size_t mark = w.engine.audio().mark();
    gm.GameFailed();
    gm.GameFailed();
    int failedSounds = 0;
    // The clip tells how often the failure ran: a second pass would have played it again.
    for (const auto& p : w.engine.audio().since(mark)) failedSounds += p.clip == "sfx/level_failed";
    EXPECT_EQ(failedSounds, 1);
}

TEST(TimedFailure, ARewardAfterThePanelIsGoneBringsNothing) {
    TimedWorld w;
    w.withAdManager = true;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    gm.LevelFailed();
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.watchVideoPanel); }, 3));
    gm.GameFailed();
    // Moved only after the panel has closed, so that a return to the respawn point could come from
    // the late reward alone.
    w.teleport({40, 3, 200});
    game::AdManager::Instance()->onRewardedAdComplete.raise();
    w.engine.runFrames(2);
    EXPECT_GT(sc::distance(w.car().position(), w.respawn().position()), 50.0f);
}

}  // namespace
