/*
 * Checks the loading bar's arithmetic and the routine that swaps one screen for another behind a
 * loading panel. The fixture builds the three panels and the bar, and steps() packs them into a
 * PanelSwitch that a component on the screen runs through startRoutine. Tests then step the engine
 * and look at which panels are active and what the events list recorded. The last test follows a
 * scene load that was refused.
 */
#include <gtest/gtest.h>

#include "core/load_progress.hpp"
#include "core/panel_switch.hpp"
#include "platform/ui.hpp"
#include "support/test_engine.hpp"

namespace {

TEST(LoadProgress, BarShowsProgressTimes112Truncated) {
    // 0.3 times 112 is 33.6 and is cut to 33, and 0.9 gives 100.8, so the bar reads 100 before the
    // load is complete. The label has a leading space.
    struct Case {
        float progress;
        int value;
        const char* label;
    } cases[] = {
        {0.0f, 0, " 0%"}, {0.3f, 33, " 33%"}, {0.5f, 56, " 56%"}, {0.6f, 67, " 67%"}, {0.9f, 100, " 100%"},
        {1.0f, 112, " 112%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::loadProgressValue(c.progress), c.value) << c.progress;
        EXPECT_EQ(game::loadPercentText(game::loadProgressValue(c.progress)), c.label) << c.progress;
    }
}

// A screen with its own panel, a target panel and a loading panel with its bar.
struct Screens : sc::Behaviour {};

class PanelSwitchTest : public ::testing::Test {
protected:
    // A frame of 1/64 second is exact in binary, so 64 of them add up to one second without
    // rounding.
    sc::test::TestEngine t{1, 1.0f / 64.0f};
    sc::Object* screen = nullptr;
    sc::Object* target = nullptr;
    sc::Object* loading = nullptr;
    sc::Slider* bar = nullptr;
    Screens* owner = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        t.loadScene("s", [this](sc::Engine& e) {
            screen = &e.create("Screen");
            owner = &screen->add<Screens>();
            target = &e.create("Target");
            target->setActive(false);
            loading = &e.create("Loading");
            bar = &loading->add<sc::Slider>();
            bar->maxValue = 100;
            bar->wholeNumbers = true;
        });
        // Set before the listener is added, so the starting value leaves no entry in events.
        bar->setValue(30);
        bar->onValueChanged.push_back([this](float v) { events.push_back("bar " + std::to_string(int(v))); });
    }
    game::PanelSwitch steps(float seconds) {
        game::PanelSwitch s;
        s.target = target;
        s.screen = screen;
        s.loading = loading;
        s.bar = bar;
        s.timeToLoad = seconds;
        s.playLoadingSound = [this] { events.push_back("sound"); };
        return s;
    }
};

TEST_F(PanelSwitchTest, SwitchesPanelsAfterTheWaitAndFillsTheBar) {
    owner->startRoutine(game::runPanelSwitch(t.engine, steps(1.0f)));
    // This is 63 of the 64 frames, one short of the end of the wait.
    t.engine.advance(1.0 - 1.0 / 64);
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_FALSE(target->activeSelf());
    EXPECT_TRUE(loading->activeSelf());
    t.engine.frame();
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_TRUE(target->activeSelf());
    EXPECT_FALSE(loading->activeSelf());
    // The bar's animation began a frame after the wait did, so it arrives a frame later.
    t.engine.frame();
    EXPECT_EQ(bar->value(), 100.0f);
}

TEST_F(PanelSwitchTest, ResetAndOrderOfSoundAndBarFollowTheScreen) {
    // Without a reset the sound comes first whatever soundFirst says, because the bar only moves
    // in a later frame. With a reset the drop to 0 comes even before the sound.
    struct Case {
        bool reset, soundFirst;
        const char* first;
    } cases[] = {{false, true, "sound"}, {true, true, "bar 0"}, {false, false, "sound"}};
    for (const Case& c : cases) {
        events.clear();
        bar->setValue(30);
        events.clear();
        auto s = steps(0.5f);
        s.resetBarFirst = c.reset;
        s.soundBeforeBar = c.soundFirst;
        owner->startRoutine(game::runPanelSwitch(t.engine, s));
        // No frame has run yet: startRoutine itself carries the routine to its first wait.
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), c.first);
        // The bar starts moving the frame after, from 0 when reset, else from 30.
        t.engine.frame();
        t.engine.frame();
        ASSERT_GE(events.size(), 2u);
        int v = std::stoi(events.back().substr(4));
        if (c.reset)
            EXPECT_LT(v, 30);
        else
            EXPECT_GT(v, 30);
        // Outlasts the half second wait, so the switch is over before the panels are put back for
        // the next case.
        t.engine.advance(0.6);
        screen->setActive(true);
        target->setActive(false);
        loading->setActive(true);
    }
}

TEST_F(PanelSwitchTest, StandsStillWhileTheGameIsPaused) {
    owner->startRoutine(game::runPanelSwitch(t.engine, steps(0.5f)));
    t.engine.time().setTimeScale(0);
    // Ten times the wait goes by at scale zero, and the same routine still finishes once the scale
    // is one again.
    t.engine.advance(5);
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_EQ(bar->value(), 30.0f);
    t.engine.time().setTimeScale(1);
    t.engine.advance(0.6);
    EXPECT_TRUE(target->activeSelf());
}

TEST_F(PanelSwitchTest, GonePanelsAreSkipped) {
    auto s = steps(0.25f);
    t.engine.destroy(*target);
    t.engine.destroy(*loading);
    t.engine.frame();
    owner->startRoutine(game::runPanelSwitch(t.engine, s));
    t.engine.advance(0.5);
    EXPECT_FALSE(screen->activeSelf());
}

TEST_F(PanelSwitchTest, FollowingARefusedLoadEndsAtOnce) {
    auto load = t.engine.scenes().loadAsync("no such scene");
    EXPECT_EQ(load, nullptr);
    // With a null load the routine ends inside startRoutine, so no frame is needed before the
    // check.
    auto handle = owner->startRoutine(game::followLoadProgress(load, bar));
    EXPECT_FALSE(owner->isRunning(handle));
}

}  // namespace
