/*
 * Tests UI controls and tweens on a small simulated engine. A test builds objects under a Canvas,
 * starts a tween through the engine's tween manager and steps time with advance or frame, then
 * reads the control back. Nothing moves until time is stepped, so intermediate values are checked
 * between two advances. Button checks go through click, which reports whether the press was taken,
 * and whyNotClickable, whose empty string means pressable.
 */
#include <gtest/gtest.h>

#include "platform/ui.hpp"
#include "support/test_engine.hpp"

namespace {

// root is assigned inside the scene-building callback, so it is usable once SetUp has run and
// stays null before that.
struct UiTest : ::testing::Test {
    sc::test::TestEngine t;
    sc::Object* root = nullptr;
    void SetUp() override {
        t.loadScene("ui", [this](sc::Engine& e) { root = &e.create("Canvas"); });
    }
};

TEST_F(UiTest, ButtonClickRunsListenersInOrderOnlyWhenPressable) {
    auto& o = t.engine.create("Play", root);
    auto& b = o.add<sc::Button>();
    std::vector<int> calls;
    b.addListener("first", [&] { calls.push_back(1); });
    b.addListener("second", [&] { calls.push_back(2); });
    EXPECT_TRUE(b.click());
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    b.interactable = false;
    EXPECT_FALSE(b.click());
    // The reason is matched by a fragment, so the rest of the wording may change without breaking
    // the test.
    EXPECT_NE(b.whyNotClickable().find("not interactable"), std::string::npos);
    b.interactable = true;

    root->setActive(false);
    EXPECT_NE(b.whyNotClickable().find("not active in the hierarchy"), std::string::npos);
    root->setActive(true);

    // The group sits on the Canvas, not on the button. The reason must name the ancestor that
    // shuts touches out.
    auto& g = root->add<sc::Group>();
    g.blocksTouches = false;
    EXPECT_NE(b.whyNotClickable().find("Canvas"), std::string::npos);
    g.blocksTouches = true;
    EXPECT_TRUE(b.whyNotClickable().empty());
    // Still two calls: the refused click ran no listener, and asking for the reason runs none
    // either.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(UiTest, SliderClampsAndRoundsWholeNumbers) {
    auto& s = t.engine.create("Bar", root).add<sc::Slider>();
    s.minValue = 0;
    s.maxValue = 100;
    s.wholeNumbers = true;
    int changes = 0;
    s.onValueChanged.push_back([&](float) { ++changes; });
    // 41.6 rounds to 42, 250 is clamped to 100, and the second 100 equals the stored value, so
    // three calls give two notifications.
    s.setValue(41.6f);
    EXPECT_EQ(s.value(), 42);
    s.setValue(250);
    EXPECT_EQ(s.value(), 100);
    s.setValue(100);
    EXPECT_EQ(changes, 2) << "setting the same value again is not a change";
}

TEST_F(UiTest, SliderTweenReachesItsTargetInWholeStepsOverItsDuration) {
    auto& s = t.engine.create("Bar", root).add<sc::Slider>();
    s.maxValue = 100;
    // wholeNumbers is not set on this slider; the last argument makes the tween itself round its
    // steps.
    t.engine.tweens().slider(s, 100, 1.0f, true);
    t.engine.advance(0.5);
    EXPECT_GT(s.value(), 30);
    EXPECT_LT(s.value(), 70);
    EXPECT_EQ(s.value(), std::round(s.value()));
    // 0.5 + 0.6 passes the one-second duration, so the value must be exact and the finished tween
    // must have left the running count.
    t.engine.advance(0.6);
    EXPECT_EQ(s.value(), 100);
    EXPECT_EQ(t.engine.tweens().running(), 0u);
}

TEST_F(UiTest, TweensRunOnGameTimeUnlessToldOtherwise) {
    auto& a = t.engine.create("A", root).add<sc::Slider>();
    auto& b = t.engine.create("B", root).add<sc::Slider>();
    t.engine.tweens().slider(a, 1, 0.5f);
    t.engine.tweens().slider(b, 1, 0.5f)->setRealTime(true);
    // With game time frozen, a stays at 0 while b, switched to real time, completes its half
    // second.
    t.engine.time().setTimeScale(0);
    t.engine.advance(1.0);
    EXPECT_EQ(a.value(), 0);
    EXPECT_EQ(b.value(), 1);
}

TEST_F(UiTest, TextTweenWritesCharacterByCharacterAndKeepsTagsWhole) {
    auto& txt = t.engine.create("T", root).add<sc::Text>();
    txt.text = "";
    t.engine.tweens().text(txt, "<b>1234</b>", 1.0f);
    // Four visible characters share one second, 0.25 s each, so two are due at 0.5 s. The extra
    // sixtieth steps past that boundary. Tags take no share of the time.
    t.engine.advance(0.5 + 1.0 / 60);
    EXPECT_EQ(txt.text.rfind("<b>12", 0), 0u) << txt.text;
    EXPECT_EQ(txt.text.find("<b"), 0u);
    t.engine.advance(0.6);
    EXPECT_EQ(txt.text, "<b>1234</b>");
}

TEST_F(UiTest, ScrambledTextShowsOnlyScrambleCharactersUntilWritten) {
    auto& txt = t.engine.create("T", root).add<sc::Text>();
    txt.text = "";
    t.engine.tweens().text(txt, "ABCDEFGH", 1.0f, true, sc::Scramble::Numerals);
    t.engine.advance(0.25 + 1.0 / 60);
    // Scrambling fills the full length from early on. This must be an ASSERT, because substr
    // throws when its start lies beyond the end.
    ASSERT_EQ(txt.text.size(), 8u);
    EXPECT_EQ(txt.text.substr(0, 2), "AB");
    // Eight characters at 0.125 s each make two due at 0.25 s. Index 2 is left unchecked because
    // it sits at the boundary; from index 3 on, digits must still stand in.
    for (char c : txt.text.substr(3)) EXPECT_TRUE(c >= '0' && c <= '9') << txt.text;
    t.engine.advance(1.0);
    EXPECT_EQ(txt.text, "ABCDEFGH");
}

TEST_F(UiTest, MoveTweenIsLinearAndDiesWithItsTarget) {
    auto& o = t.engine.create("Mover");
    t.engine.tweens().move(o, {10, 0, 0}, 1.0f);
    t.engine.frame();  // picks up the start point
    t.engine.advance(0.5);
    // Ten units in one second gives 5 at the half. The tolerance of 0.2 equals 0.02 s of travel,
    // room for a frame more or less.
    EXPECT_NEAR(o.position().x, 5.0f, 0.2f);
    t.engine.destroy(o);
    t.engine.advance(1.0);
    EXPECT_EQ(t.engine.tweens().running(), 0u);
}

}  // namespace

namespace {

TEST(ButtonCover, APanelDrawnOverAButtonTakesThePressUnlessItLetsTouchesThrough) {
    sc::test::TestEngine t;
    sc::Object* canvas = nullptr;
    t.loadScene("ui", [&](sc::Engine& e) { canvas = &e.create("Canvas"); });
    canvas->rect = sc::UiRect{0, 0, 1280, 720};
    auto& menu = t.engine.create("Menu", canvas);
    menu.rect = sc::UiRect{0, 0, 1280, 720};
    auto& play = t.engine.create("Play", &menu);
    play.rect = sc::UiRect{100, 100, 200, 60};
    auto& button = play.add<sc::Button>();
    play.add<sc::Image>();
    // This image fills the button completely, yet as the button's own child it must not count as a
    // cover.
    t.engine.create("Label", &play).add<sc::Image>();  // part of the button itself
    play.find("Label")->rect = sc::UiRect{0, 0, 200, 60};
    EXPECT_TRUE(button.whyNotClickable().empty()) << button.whyNotClickable();

    // Created after Menu under the same parent, so it is drawn above the menu and everything in
    // it.
    auto& loading = t.engine.create("Loading", canvas);
    loading.rect = sc::UiRect{0, 0, 1280, 720};
    auto& backdrop = loading.add<sc::Image>();
    EXPECT_NE(button.whyNotClickable().find("covered by 'Canvas/Loading'"), std::string::npos);
    EXPECT_FALSE(button.click());

    backdrop.catchesTouches = false;
    EXPECT_TRUE(button.whyNotClickable().empty());
    backdrop.catchesTouches = true;
    loading.setActive(false);
    EXPECT_TRUE(button.whyNotClickable().empty());
    loading.setActive(true);
    // A panel elsewhere on screen does not cover it.
    loading.rect = sc::UiRect{800, 400, 300, 200};
    // The button spans x 100 to 300 and y 100 to 160; the panel starts at 800, 400, so they do not
    // overlap.
    EXPECT_TRUE(button.whyNotClickable().empty());
    // Anchors: a panel anchored at the centre and moved back over the button covers it.
    loading.rect = sc::UiRect{-540, -260, 200, 100, 0.5f, 0.5f};
    // Half of 1280 less 540 is 100, and half of 720 less 260 is 100, so the panel lies exactly on
    // the button's corner and is larger than it.
    EXPECT_FALSE(button.whyNotClickable().empty());
}

}  // namespace
