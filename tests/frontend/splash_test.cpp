/*
 * Tests the splash scene from its start to the load of the next scene, and the reader of the front
 * end's settings file. SplashTest boots the front end and then loads the splash a second time, so
 * that a test sees it from its first frame, with startTime as the point the delay is measured
 * from. FrontendSettingsFile writes JSON to a temporary file, breaks it in one place at a time,
 * and expects an error that names both the field and the file.
 */
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "core/content_error.hpp"
#include "frontend/splash.hpp"
#include "frontend_world.hpp"

namespace {

using fetest::FrontWorld;
namespace paths = game::splash_paths;

class SplashTest : public ::testing::Test {
protected:
    FrontWorld w;
    void SetUp() override { w.boot(); }

    // Loads the splash again (after the run's own pass through it) and runs its first
    // frame, where it starts.
    void loadSplash() {
        w.engine.scenes().load("Splash");
        w.engine.frame();
        // Read between the frame that brings the scene in and the frame in which the splash
        // starts, so elapsed time in the tests counts from the start of the delay.
        startTime = w.engine.time().time();
        w.engine.frame();
    }
    double startTime = 0;
};

TEST_F(SplashTest, StartAsksForBothAdvertsAtOnceAndKeepsTheScreenAwake) {
    // The boot has already passed through the splash once, so the setting is put back first;
    // otherwise the last check could pass on what that earlier run left behind.
    w.engine.device().setSleepTimeout(sc::Device::kSleepSystem);
    // Earlier requests are counted too, so the checks below compare against these numbers plus
    // one.
    size_t interstitials = w.sim->requestsOf(sc::AdSimKind::Interstitial).size();
    size_t rewarded = w.sim->requestsOf(sc::AdSimKind::Rewarded).size();
    loadSplash();
    EXPECT_EQ(w.sim->requestsOf(sc::AdSimKind::Interstitial).size(), interstitials + 1);
    EXPECT_EQ(w.sim->requestsOf(sc::AdSimKind::Rewarded).size(), rewarded + 1);
    EXPECT_EQ(w.engine.device().sleepTimeout(), sc::Device::kSleepNever);
}

TEST_F(SplashTest, LoadStartsAfterTheDelayBehindTheBarAndItsPercentage) {
    ASSERT_EQ(w.settings.splashTimetoLoad, 3.0f);
    loadSplash();
    auto& bar = w.comp<sc::Slider>(paths::kLoadingBar);
    auto& label = w.comp<sc::Text>(paths::kLoadingPercentage);
    std::vector<std::string> labels;
    std::vector<int> values;
    bar.onValueChanged.push_back([&](float v) { values.push_back(static_cast<int>(v)); });

    // Sounds before this mark are left out of the counts. The loop's 1e-9 absorbs rounding in the
    // summed frame times, which could otherwise add a frame and make the delayed call run too
    // early for the checks.
    size_t sounds = w.soundMark();
    while (w.engine.time().time() - startTime < 3.0 - 1e-9) w.engine.frame();
    EXPECT_EQ(w.played("sfx/loading", sounds), 0);
    EXPECT_TRUE(label.text.empty());
    w.engine.frame();  // the delayed call falls due
    EXPECT_EQ(w.played("sfx/loading", sounds), 1);
    EXPECT_EQ(label.text, " 0%");
    // The limit of ten frames makes a load that never finishes fail the checks instead of hanging
    // the test.
    for (int i = 0; i < 10 && w.engine.scenes().activeName() == "Splash"; ++i) {
        // Read before the frame runs, so each label belongs to the frame before. The frame that
        // brings the bar to 100 also brings in the menu, which ends the loop, so " 100%" is
        // missing from the list while 100 is in values.
        labels.push_back(label.text);
        w.engine.frame();
    }
    EXPECT_EQ(values, (std::vector<int>{33, 67, 100}));
    EXPECT_EQ(labels, (std::vector<std::string>{" 0%", " 33%", " 67%"}));
    EXPECT_EQ(w.engine.scenes().activeName(), "MainMenu");
}

TEST_F(SplashTest, TheDelayRunsOnGameTimeAndTheLoadRestoresNormalSpeed) {
    loadSplash();
    w.engine.time().setTimeScale(0);
    w.seconds(10);
    EXPECT_EQ(w.engine.scenes().activeName(), "Splash");
    w.engine.time().setTimeScale(0.5f);
    // At half speed the delay of three seconds takes six: 5.9 seconds make 2.95 of game time, and
    // the 0.2 that follow carry it to 3.05.
    w.seconds(5.9);
    EXPECT_EQ(w.engine.scenes().activeName(), "Splash");
    w.seconds(0.2);
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    w.runUntil([&] { return w.engine.scenes().activeName() == "MainMenu"; });
}

TEST_F(SplashTest, AnUnknownSceneIsLoggedAndTheSplashStays) {
    w.settings.sceneToLoad = "Nowhere";
    loadSplash();
    // Four seconds is past the delay, so the load has been tried and refused by now.
    w.seconds(4);
    EXPECT_EQ(w.engine.scenes().activeName(), "Splash");
    EXPECT_TRUE(w.engine.log().contains("Scene 'Nowhere' couldn't be loaded"));
}

// ---------------------------------------------------------------- settings file

class FrontendSettingsFile : public ::testing::Test {
protected:
    // The process id in the name keeps test programs running side by side from writing to the same
    // file.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("frontend_settings_" + std::to_string(::getpid()) + ".json");
    // Removing a file that was never written is no error, which matters for the test that reads
    // the shipped file.
    void TearDown() override { std::filesystem::remove(file); }
    // The stream is a temporary that closes at the end of the statement, so the text is complete
    // before load opens the file.
    void write(const std::string& text) { std::ofstream(file) << text; }
};

TEST_F(FrontendSettingsFile, ShippedFileLoads) {
    auto s = game::FrontendSettings::load(fetest::contentDir() / "frontend.json");
    EXPECT_EQ(s.sceneToLoad, "MainMenu");
    EXPECT_GT(s.mainMenuTimeToLoad, 0);
    EXPECT_TRUE(sc::Device::isWebAddress(s.rateUsUrl));
    // A daily reward is daily: a day of cool-down, two before the streak lapses, eight
    // days of rising rewards of both kinds.
    EXPECT_EQ(s.dailyReward.claimCoolDown, 24);
    EXPECT_EQ(s.dailyReward.claimDeadLine, 48);
    EXPECT_EQ(s.dailyReward.maxStreakCount, 8);
    ASSERT_EQ(s.dailyReward.rewards.size(), 8u);
    bool gold = false, arrow = false;
    for (size_t i = 0; i < s.dailyReward.rewards.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(s.dailyReward.rewards[i].value, s.dailyReward.rewards[i - 1].value) << i;
        }
        gold = gold || s.dailyReward.rewards[i].type == game::RewardType::GOLD;
        arrow = arrow || s.dailyReward.rewards[i].type == game::RewardType::ARROW;
    }
    EXPECT_TRUE(gold && arrow);
}

TEST_F(FrontendSettingsFile, ProblemsNameTheFieldAndWhatWasExpected) {
    // Must load as it stands, or the cases below could fail for a reason other than their own
    // change. It has no levelTipEvery, so that key may be left out.
    const std::string good = R"({"splash":{"sceneToLoad":"MainMenu","timetoLoad":3},
        "mainMenu":{"timeToLoad":1,"rateUsUrl":"https://example.org/app"},
        "dailyReward":{"maxStreakCount":2,"claimCoolDown":24,"claimDeadLine":48,
                       "rewards":[{"type":"GOLD","value":100,"name":"Gold"},{"type":"ARROW","value":5,"name":"Arrows"}]},
        "carSelection":{"timeToLoad":1},"levelSelection":{"timeToLoad":1}})";
    write(good);
    EXPECT_NO_THROW(game::FrontendSettings::load(file));

    // Each case replaces the first occurrence of from, and message is a part of the error
    // expected. Several values sit just past a limit: 23.5 is below the cool-down of 24, and
    // 2147483648 is one above the largest 32-bit integer.
    struct Case {
        std::string from, to, message;
    } cases[] = {
        {R"("sceneToLoad":"MainMenu")", R"("sceneToLoad":"")", "splash.sceneToLoad: expected the name of a scene"},
        {R"("timetoLoad":3)", R"("timetoLoad":-1)", "splash.timetoLoad: expected a number from"},
        {R"("timetoLoad":3)", R"("timetoLoad":"3")", "splash.timetoLoad: expected a number"},
        {R"("https://example.org/app")", R"x("javascript:alert(1)")x", "mainMenu.rateUsUrl: expected an http or https"},
        {R"("https://example.org/app")", R"("https://example.org/a b")", "mainMenu.rateUsUrl: expected an http"},
        {R"("carSelection":{"timeToLoad":1},)", "", "carSelection: is missing"},
        {R"("levelSelection":{"timeToLoad":1}})", R"("levelSelection":{"timeToLoad":1},"levelTipEvery":-2})",
         "levelTipEvery: expected a whole number from 0"},
        {R"("maxStreakCount":2)", R"("maxStreakCount":0)", "dailyReward.maxStreakCount: expected a whole number from 1"},
        {R"("maxStreakCount":2)", R"("maxStreakCount":3)",
         "dailyReward.rewards: expected a reward for each of the 3 days of maxStreakCount, got 2"},
        {R"("claimCoolDown":24)", R"("claimCoolDown":0)", "dailyReward.claimCoolDown: expected a number of hours above 0"},
        {R"("claimDeadLine":48)", R"("claimDeadLine":23.5)", "dailyReward.claimDeadLine: expected at least claimCoolDown"},
        {R"("type":"ARROW")", R"("type":"arrow")", "dailyReward.rewards[1].type: expected GOLD or ARROW, got 'arrow'"},
        {R"("value":5)", R"("value":0)", "dailyReward.rewards[1].value: expected a whole number from 1"},
        {R"("value":5)", R"("value":2147483648)", "dailyReward.rewards[1].value: expected a whole number from 1"},
        {R"("name":"Arrows")", R"("name":"")", "dailyReward.rewards[1].name: expected the name shown in the pop-up"},
        {R"("dailyReward":)", R"("dailyRewards":)", "dailyReward: is missing"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        size_t at = text.find(c.from);
        // If from did not occur in the text, nothing would be broken and the case would prove
        // nothing.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        write(text);
        try {
            game::FrontendSettings::load(file);
            // Reached only when load took the broken text; it records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const game::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
}

}  // namespace
