/*
 * Drives small panel components through a test engine and checks what they do when they are
 * enabled or when a saved integer changes. The fixture builds its scenes in code, and the panels'
 * handlers write to one events list, so tests can check order as well as outcome. countedPanels
 * must run before openOnce, since it creates the dialogue that openOnce hides and then reads. The
 * opening count lives in the prefs and not in the scene, so it carries over from one scene to the
 * next within a test.
 */
#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "frontend/panel_behaviours.hpp"
#include "frontend_world.hpp"
#include "platform/ui.hpp"
#include "support/test_engine.hpp"

namespace {

using namespace game;

class PanelBehavioursTest : public ::testing::Test {
protected:
    // Before the engine: the panels' hide lists write here while the engine tears down.
    std::vector<std::string> events;
    sc::test::TestEngine t;
    sc::Object* dialogue = nullptr;

    // Panels with a counted opening each, sharing one dialogue.
    std::vector<sc::Object*> countedPanels(int count, int counter) {
        std::vector<sc::Object*> panels;
        t.loadScene("counted", [&](sc::Engine& e) {
            dialogue = &e.create("Dialogue");
            dialogue->setActive(false);
            for (int i = 0; i < count; ++i) {
                sc::Object& p = e.create("Panel" + std::to_string(i));
                // Switched off before the handler is added, so building the scene is not itself an
                // opening and the first setActive(true) in openOnce is number one.
                p.setActive(false);
                auto& h = p.add<OnEnableDisableEventHandler>();
                h.counter = counter;
                h.dialogue = dialogue;
                h.onEnableEvent.add("record", [this, i] { events.push_back("show " + std::to_string(i)); });
                h.onDisableEvent.add("record", [this, i] { events.push_back("hide " + std::to_string(i)); });
                panels.push_back(&p);
            }
        });
        return panels;
    }
    // Opens and closes a panel once; whether the dialogue came up.
    bool openOnce(sc::Object* panel) {
        // Hidden first, so what is read below comes from this opening and not from an earlier one.
        dialogue->setActive(false);
        panel->setActive(true);
        bool shown = dialogue->activeSelf();
        panel->setActive(false);
        return shown;
    }
};

TEST_F(PanelBehavioursTest, ButtonTurnsOffForGoodOnceItsKeyReadsOne) {
    sc::Button* button = nullptr;
    t.loadScene("button", [&](sc::Engine& e) {
        sc::Object& o = e.create("Button");
        button = &o.add<sc::Button>();
        o.add<OnEnableDisableButton>().prefVariable = "RateUs";
    });
    // A value of 2 shows that the button waits for exactly one, not for any nonzero value.
    t.prefs.setInt("RateUs", 2);
    t.engine.runFrames(3);
    EXPECT_TRUE(button->interactable);
    t.prefs.setInt("RateUs", 1);
    t.engine.frame();
    EXPECT_FALSE(button->interactable);
    t.prefs.setInt("RateUs", 0);
    t.engine.runFrames(3);
    EXPECT_FALSE(button->interactable);
}

TEST_F(PanelBehavioursTest, DialogueHidesItselfOnceItsKeyReadsOne) {
    sc::Object* d = nullptr;
    t.loadScene("dialogue", [&](sc::Engine& e) {
        d = &e.create("Dialogue");
        d->add<OnEnableDisableDialogues>().prefVariable = "unlockleveladd";
    });
    t.prefs.setInt("unlockleveladd", 2);
    t.engine.frame();
    EXPECT_TRUE(d->activeSelf());
    t.prefs.setInt("unlockleveladd", 1);
    t.engine.frame();
    EXPECT_FALSE(d->activeSelf());
}

TEST_F(PanelBehavioursTest, OpeningsAreCountedAcrossPanelsInOneSharedCount) {
    auto panels = countedPanels(2, 3);
    std::vector<bool> shown;
    // The panels take turns, so the third opening falls on panel 0 and the sixth on panel 1. With
    // a count for each panel, the dialogue would come up at the fifth and sixth openings instead.
    for (int i = 0; i < 6; ++i) shown.push_back(openOnce(panels[static_cast<size_t>(i % 2)]));
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, false, true}));
    EXPECT_EQ(t.prefs.getInt(keys::dialogueShowCounter), 6);
    EXPECT_EQ(panels[1]->get<OnEnableDisableEventHandler>()->shownCount(), 6);
    EXPECT_EQ(panels[0]->get<OnEnableDisableEventHandler>()->shownCount(), 5);
    EXPECT_EQ(events.front(), "show 0");
    EXPECT_EQ(events[1], "hide 0");
}

TEST_F(PanelBehavioursTest, CounterRules) {
    // The dialogue shows when the count is a multiple of the counter, whatever its sign: -3 acts
    // like 3 and -1 like 1. Zero shows nothing, so it must not reach a division.
    struct Case {
        int counter;
        std::vector<bool> shown;  // first, second, third opening
    } cases[] = {
        {2, {false, true, false}},
        {0, {false, false, false}},
        {1, {true, true, true}},
        {-1, {true, true, true}},
        {-3, {false, false, true}},
    };
    for (const Case& c : cases) {
        // Each case starts counting from zero; without this the second case would begin at 3 and
        // end at 6.
        t.prefs.deleteAll();
        auto panels = countedPanels(1, c.counter);
        std::vector<bool> shown;
        for (int i = 0; i < 3; ++i) shown.push_back(openOnce(panels[0]));
        EXPECT_EQ(shown, c.shown) << "counter " << c.counter;
        EXPECT_EQ(t.prefs.getInt(keys::dialogueShowCounter), 3);
    }
}

TEST_F(PanelBehavioursTest, TheCountSurvivesARestartAndStopsAtTheIntegerLimit) {
    // The 3 stands for openings in an earlier session, so the next one is the fourth and shows the
    // dialogue.
    t.prefs.setInt(keys::dialogueShowCounter, 3);
    auto panels = countedPanels(1, 4);
    EXPECT_TRUE(openOnce(panels[0]));
    // One more would overflow a 32-bit integer, so the count has to stay where it is.
    t.prefs.setInt(keys::dialogueShowCounter, std::numeric_limits<int32_t>::max());
    openOnce(panels[0]);
    EXPECT_EQ(t.prefs.getInt(keys::dialogueShowCounter), std::numeric_limits<int32_t>::max());
}

TEST_F(PanelBehavioursTest, ShowAndHideListsFollowTheObject) {
    sc::Object* panel = nullptr;
    t.loadScene("lists", [&](sc::Engine& e) {
        panel = &e.create("Panel");
        panel->setActive(false);
        auto& h = panel->add<EnableDisabelEventHandler>();
        h.onShow.add("a", [this] { events.push_back("show a"); });
        h.onShow.add("b", [this] { events.push_back("show b"); });
        h.onHide.add("c", [this] { events.push_back("hide"); });
    });
    panel->setActive(true);
    panel->setActive(false);
    panel->setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"show a", "show b", "hide", "show a", "show b"}));
}

// In the menu scene the level screen brings its tip up on every fourth opening.
TEST(MenuPanelBehaviours, LevelTipComesUpOnEveryFourthOpeningOfTheLevelScreen) {
    fetest::FrontWorld w;
    w.openMenu();
    // The pattern expected below is written for four, so a changed setting stops the test here.
    ASSERT_EQ(w.settings.levelTipEvery, 4);
    namespace paths = game::menu_paths;
    std::vector<bool> shown;
    for (int i = 0; i < 8; ++i) {
        w.obj(paths::kLevelSelection).setActive(true);
        shown.push_back(w.shown(paths::kLevelTip));
        if (shown.back()) w.tap(paths::kLevelTipOkButton);
        w.obj(paths::kLevelSelection).setActive(false);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, false, false, false, true}));
}

}  // namespace
