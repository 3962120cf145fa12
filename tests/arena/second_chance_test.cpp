/*
 * Checks three pieces of the game's flow: the countdown that offers a second chance after the
 * first failure, the brake hint at jumps, and the delayed scene loader with its bar. The first two
 * run in a whole arena world, the loader in a small scene of its own. The second-chance tests call
 * begin() to fail the level once, then let the bar run out, decline, or raise the ad's completion
 * event, and look at the panels and the failure count. Game time drives the countdown and the
 * loader, so the tests step frames instead of waiting.
 */
#include <gtest/gtest.h>

#include "ads/ad_manager.hpp"
#include "arena_world.hpp"
#include "level/braketextscript.hpp"
#include "support/test_engine.hpp"

namespace {

using arenatest::ArenaWorld;
using game::GameManager;
using game::SliderDecrement;

// The first failure of the run has put the second-chance panel up.
class SecondChance : public ::testing::Test {
protected:
    ArenaWorld w;
    // Set this before begin(), because the world is decorated while it starts.
    bool withAdManager = false;

    void SetUp() override {}
    void begin() {
        w.decorate = [this](sc::Engine& e, GameManager&) {
            if (withAdManager) e.create("AdManager").add<game::AdManager>();
        };
        w.start(1, 1);
        w.engine.runFrames(10);
        w.gm().Levelfailed();
        ASSERT_TRUE(panel().activeSelf());
    }
    sc::Object& panel() { return *w.gm().rewardedpanel; }
    SliderDecrement& countdown() { return *panel().get<SliderDecrement>(); }
    sc::Slider& bar() { return *countdown().slider; }
    void expectFinalFailure() {
        EXPECT_FALSE(panel().activeSelf());
        // The first failure counted one, and letting the chance go counts the second.
        EXPECT_EQ(w.gm().failedtime(), 2);
        EXPECT_TRUE(w.gm().levelfailedPanel->activeSelf());
    }
};

TEST_F(SecondChance, TheBarRunsOutAfterItsStartLessOneSecondOfGameTime) {
    begin();
    const double t0 = w.gameTime();
    // The bar starts at 6 and loses one per game second, but the panel closes at 1, not at 0:
    // after 4.9 s it reads 1.1, and at 5 s it is gone.
    w.runUntil([&] { return w.gameTime() - t0 >= 4.9; });
    EXPECT_TRUE(panel().activeSelf());
    EXPECT_NEAR(bar().value(), 1.1f, 0.05f);
    ASSERT_TRUE(w.runUntil([&] { return !panel().activeSelf(); }, 60));
    EXPECT_NEAR(w.gameTime() - t0, 5.0, 0.05);
    expectFinalFailure();
}

TEST_F(SecondChance, TheBarFollowsTheTimeScale) {
    begin();
    w.engine.time().setTimeScale(0);
    w.engine.advance(10);
    EXPECT_EQ(bar().value(), arenatest::kSecondChanceSeconds) << "paused: the bar stands still";
    EXPECT_TRUE(panel().activeSelf());

    w.engine.time().setTimeScale(0.3f);
    const double real0 = w.realTime();
    w.engine.advance(5);
    EXPECT_TRUE(panel().activeSelf());
    EXPECT_NEAR(bar().value(), 6 - 1.5f, 0.05f);
    ASSERT_TRUE(w.runUntil([&] { return !panel().activeSelf(); }, 64 * 20));
    // Five game seconds at a scale of 0.3 take about 16.7 real seconds. real0 was read after the
    // pause, so the paused stretch is not in it.
    EXPECT_NEAR(w.realTime() - real0, 5 / 0.3, 0.1);
    expectFinalFailure();
}

TEST_F(SecondChance, DecliningFailsAtOnceAndEmptiesTheBar) {
    begin();
    // Set by hand, so that declining has something to clear.
    countdown().isWatchVideoButtonPressed = true;
    countdown().NoWatchVideo();
    EXPECT_EQ(bar().value(), 0.0f);
    EXPECT_FALSE(countdown().isWatchVideoButtonPressed);
    expectFinalFailure();
}

TEST_F(SecondChance, TheRewardPutsTheCarBackOnTheAnchorOnceWhileThePanelIsUp) {
    withAdManager = true;
    begin();
    // The manager exists only once begin() has run with withAdManager set.
    game::AdManager& ads = *game::AdManager::Instance().get();
    ASSERT_EQ(ads.onRewardedAdComplete.size(), 1u) << "the panel listens while it is shown";

    countdown().WatchVideoButton();
    EXPECT_TRUE(countdown().isWatchVideoButtonPressed);
    w.engine.runFrames(30);
    EXPECT_TRUE(panel().activeSelf()) << "the countdown keeps running during the request";

    // The car went off the track in the meantime.
    w.car().setPosition({30, 5, 100});
    w.body().movePosition({30, 5, 100});
    w.engine.time().setTimeScale(0.3f);
    w.engine.frame();
    // Raised directly, so no ad has to play, and with the time scale still slowed to show that the
    // reward restores it to 1.
    ads.onRewardedAdComplete.raise();
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_EQ(ads.onRewardedAdComplete.size(), 0u) << "hiding the panel ends the subscription";
    w.engine.runFrames(2);
    EXPECT_LT(sc::distance(w.car().position(), w.gm().starPosition->position()), 0.3f);
    EXPECT_EQ(w.gm().failedtime(), 1);

    // A later reward brings nothing; a later failure goes straight to the failure screen.
    w.car().setPosition({30, 5, 100});
    w.body().movePosition({30, 5, 100});
    w.engine.frame();
    ads.onRewardedAdComplete.raise();
    w.engine.frame();
    EXPECT_GT(sc::distance(w.car().position(), w.gm().starPosition->position()), 50.0f);
    w.gm().Levelfailed();
    EXPECT_TRUE(w.gm().levelfailedPanel->activeSelf());
    EXPECT_FALSE(panel().activeSelf());
}

TEST_F(SecondChance, ARewardAfterTheBarRanOutHasNoEffect) {
    withAdManager = true;
    begin();
    game::AdManager& ads = *game::AdManager::Instance().get();
    countdown().WatchVideoButton();
    // The bar runs out although the video button was pressed, and the reward raised below comes
    // after the final failure.
    ASSERT_TRUE(w.runUntil([&] { return !panel().activeSelf(); }, 64 * 7));
    expectFinalFailure();
    w.car().setPosition({30, 5, 100});
    w.body().movePosition({30, 5, 100});
    w.engine.frame();
    ads.onRewardedAdComplete.raise();
    w.engine.frame();
    EXPECT_GT(sc::distance(w.car().position(), w.gm().starPosition->position()), 50.0f);
}

// ---------------------------------------------------------------- brake hint

TEST(BrakeHint, ShowsAtTheJumpsOfTheFirstTwoLevelsOnly) {
    struct Case {
        int levelNo;
        const char* tag;
        bool shown;
    };
    // Both conditions are probed at their edge: levels 2 and 3 on either side of the cut-off, and
    // a tag that differs only in its capitals, which must not match.
    const Case cases[] = {
        {1, "jumpcollider", true}, {2, "jumpcollider", true}, {3, "jumpcollider", false},
        {9, "jumpcollider", false}, {1, "JumpCollider", false}, {1, "ground", false},
    };
    for (const Case& c : cases) {
        ArenaWorld w;
        w.decorate = [](sc::Engine& e, GameManager& gm) {
            sc::Object& hint = e.create("BrakeHint");
            hint.setActive(false);
            // Every car gets the component, so whichever one the level picks has it.
            for (auto& car : gm.Cars) car->add<game::braketextscript>().braketxt = &hint;
        };
        w.start(1, c.levelNo);
        sc::Object& volume = w.engine.create("Volume");
        volume.setTag(c.tag);
        auto& collider = volume.add<sc::BoxCollider>();
        collider.setTrigger(true);
        // The handler is called directly, so the car need not reach the volume through physics.
        static_cast<sc::Behaviour&>(*w.car().get<game::braketextscript>()).onTriggerEnter(collider);
        EXPECT_EQ(w.engine.find("BrakeHint")->activeSelf(), c.shown) << c.levelNo << " " << c.tag;
    }
}

// ---------------------------------------------------------------- the loader

class Loader : public ::testing::Test {
protected:
    sc::test::TestEngine t{1, arenatest::kFrame};
    double t0 = 0;

    void SetUp() override {
        t.engine.scenes().add("Target", [](sc::Engine& e) { e.create("TargetMarker"); });
        t.loadScene("Level", [](sc::Engine& e) {
            game::createAudioScript(e);
            sc::Object& panel = e.create("LoadingPanel");
            auto& loader = panel.add<game::Loadingscript>();
            loader.loadingSlider = &e.create("Bar", &panel).add<sc::Slider>();
        });
    }
    game::Loadingscript& loader() { return *t.engine.find("LoadingPanel")->get<game::Loadingscript>(); }
    sc::Ref<sc::Slider> bar() { return t.engine.find("LoadingPanel/Bar")->get<sc::Slider>(); }
    void call(const std::string& scene) {
        // Taken before the call, so until() counts from the moment the load was asked for.
        t0 = t.engine.time().time();
        loader().LoadScene(scene);
    }
    // Runs to a mark measured from call(), not for a further s seconds: until(1.45) and then
    // until(2.0) adds 0.55 s. The small slack keeps rounding from costing an extra frame. Time
    // must be moving, since at a time scale of 0 the loop would not end.
    void until(double s) {
        while (t.engine.time().time() - t0 < s - 1e-9) t.engine.frame();
    }
};

TEST_F(Loader, PlaysTheLoadingSoundAtOnceAndStartsTheLoadOneAndAHalfSecondsLater) {
    size_t mark = t.engine.audio().mark();
    call("Target");
    EXPECT_EQ(loader().pendingScene(), "Target");
    ASSERT_EQ(t.engine.audio().since(mark).size(), 1u);
    EXPECT_EQ(t.engine.audio().since(mark)[0].clip, "sfx/loading");
    until(1.45);
    EXPECT_FALSE(t.engine.scenes().loading());
    EXPECT_NEAR(bar()->value(), 1.45f / 2, 0.02f) << "the bar shows time, not load progress";
    while (!t.engine.scenes().loading() && t.engine.scenes().activeName() == "Level") t.engine.frame();
    EXPECT_NEAR(t.engine.time().time() - t0, 1.5, 2 * arenatest::kFrame);
    EXPECT_EQ(t.engine.scenes().activeName(), "Level");
    until(2.0);
    EXPECT_EQ(t.engine.scenes().activeName(), "Target");
}

TEST_F(Loader, TheBarFillsContinuouslyInTwoSecondsOfGameTime) {
    // A scene that does not exist never loads, so the bar can be watched to its end.
    call("NoSuchScene");
    sc::Ref<sc::Slider> b = bar();
    until(0.5);
    EXPECT_NEAR(b->value(), 0.25f, 0.02f);
    until(1.0);
    EXPECT_NEAR(b->value(), 0.5f, 0.02f) << "not in whole-number steps";
    t.engine.time().setTimeScale(0);
    // This has to be advance() and not until(), which waits on the game time that stands still
    // here.
    t.engine.advance(3);
    EXPECT_NEAR(b->value(), 0.5f, 0.02f) << "game time: it waits while the time scale is 0";
    t.engine.time().setTimeScale(1);
    until(1.95);
    EXPECT_LT(b->value(), 1.0f);
    until(2.05);
    // Exactly 1 after 2.05 s, so the bar stops at full instead of growing to 1.025.
    EXPECT_EQ(b->value(), 1.0f);
}

}  // namespace
