/*
 * Checks how the UI places scrolled content, which object a touch reaches and why a button refuses
 * a press. The fixture builds one canvas with a scrolling list and a Play button, and each test
 * moves, covers or hides parts of it. Screen rectangles come from the parents' rectangles plus the
 * scroll position, and visibility, touch targets and whyNotClickable are then checked against
 * them. Objects created later are drawn on top, so the order of creation matters in these tests.
 * click() is held to the same verdict as whyNotClickable.
 */
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "support/test_engine.hpp"

namespace {

// A screen with a horizontal list: a 400 x 100 viewport at (100, 100) over a content row
// 1000 wide holding ten 100-wide buttons, and a Play button outside the list.
struct TouchTest : ::testing::Test {
    sc::test::TestEngine t;
    sc::Object* canvas = nullptr;
    sc::Object* screen = nullptr;
    sc::ScrollView* view = nullptr;
    sc::Object* content = nullptr;
    std::vector<sc::Button*> items;
    sc::Button* play = nullptr;

    // Rectangles are relative to the parent. The Image is what makes the object catch touches;
    // List and Content are built without one, so a touch is not caught by them.
    sc::Object& box(const std::string& name, sc::Object* parent, sc::UiRect r) {
        sc::Object& o = t.engine.create(name, parent);
        o.rect = r;
        o.add<sc::Image>();
        return o;
    }
    sc::Button& button(const std::string& name, sc::Object* parent, sc::UiRect r) {
        return box(name, parent, r).add<sc::Button>();
    }

    void SetUp() override {
        // The canvas is made while the scene loads; the rest is added afterwards to the scene that
        // is then current.
        t.loadScene("ui", [this](sc::Engine& e) {
            canvas = &e.create("Canvas");
            canvas->rect = sc::UiRect{0, 0, 1280, 720};
        });
        screen = &box("Screen", canvas, {0, 0, 1280, 720});
        sc::Object& list = t.engine.create("List", screen);
        list.rect = sc::UiRect{100, 100, 400, 100};
        view = &list.add<sc::ScrollView>();
        content = &t.engine.create("Content", &list);
        content->rect = sc::UiRect{0, 0, 1000, 100};
        view->content = content;
        // Item i starts at x = 100 + 100 * i on screen while the list is unscrolled, so the first
        // four fill the viewport from 100 to 500.
        for (int i = 0; i < 10; ++i)
            items.push_back(&button("Item" + std::to_string(i + 1), content, {i * 100.0f, 0, 100, 100}));
        play = &button("Play", screen, {600, 500, 200, 80});
    }
};

TEST_F(TouchTest, ContentMovesWithTheScrollPositionAndEveryChildFollows) {
    struct Case {
        // The content overhangs the viewport by 1000 - 400 = 600. At position 0.5 it moves left by
        // 300, which takes item 1 from 100 to -200 and item 10 from 1000 to 700. Positions 3 and
        // -1 are placed as if they were 1 and 0.
        float position, item1X, item10X;
    } cases[] = {{0, 100, 1000}, {0.5f, -200, 700}, {1, -500, 400}, {3, -500, 400}, {-1, 100, 1000}};
    for (const Case& c : cases) {
        view->horizontalPosition = c.position;
        EXPECT_FLOAT_EQ(sc::screenRect(items[0]->object()).x, c.item1X) << c.position;
        EXPECT_FLOAT_EQ(sc::screenRect(items[9]->object()).x, c.item10X) << c.position;
        EXPECT_FLOAT_EQ(sc::screenRect(items[9]->object()).y, 100) << "a horizontal list does not move vertically";
    }
    // A vertical list: 1 shows the top of the content, 0 its bottom.
    view->horizontal = false;
    view->vertical = true;
    // Now 300 high in a viewport of 100, so 200 can scroll: the top sits at 100 for position 1 and
    // at 100 - 200 = -100 for position 0.
    content->rect->height = 300;
    view->verticalPosition = 1;
    EXPECT_FLOAT_EQ(sc::screenRect(*content).y, 100);
    view->verticalPosition = 0;
    EXPECT_FLOAT_EQ(sc::screenRect(*content).y, -100);
    EXPECT_FLOAT_EQ(sc::screenRect(*content).x, 100);
}

TEST_F(TouchTest, VisibleRectIsThePartInsideEveryViewportAndTheScreen) {
    view->horizontalPosition = 0;
    EXPECT_FLOAT_EQ(sc::visibleRect(items[0]->object())->width, 100);
    // Item 5 spans 500 to 600 and the viewport ends at 500; a shared edge with no width gives an
    // empty result.
    EXPECT_FALSE(sc::visibleRect(items[4]->object())) << "starts exactly at the viewport's right edge";
    // Of the 600 that can scroll, 50 have gone: item 1 spans 50 to 150 and the viewport keeps 100
    // to 150.
    view->horizontalPosition = 50.0f / 600;  // half of item 1 scrolled out to the left
    std::optional<sc::ScreenRect> half = sc::visibleRect(items[0]->object());
    ASSERT_TRUE(half);
    EXPECT_FLOAT_EQ(half->x, 100);
    EXPECT_FLOAT_EQ(half->width, 50);
    play->object().rect->x = 1200;  // hangs off the right edge of the screen
    // Play spans 1200 to 1400 and the canvas ends at 1280, which leaves 80.
    EXPECT_FLOAT_EQ(sc::visibleRect(play->object())->width, 80);
    play->object().rect->x = 1400;
    EXPECT_FALSE(sc::visibleRect(play->object()));
}

TEST_F(TouchTest, ScrollByMovesTheContentAsADragWithinItsEnds) {
    view->scrollBy(-300, 40);  // dragging left brings the right part in; y ignored by a horizontal list
    // The sign flips: dragging by -300 over a scrollable width of 600 raises the position by 0.5.
    EXPECT_FLOAT_EQ(view->horizontalPosition, 0.5f);
    EXPECT_FLOAT_EQ(view->verticalPosition, 1);
    view->scrollBy(-10000, 0);
    EXPECT_FLOAT_EQ(view->horizontalPosition, 1);
    view->scrollBy(150, 0);
    // Starts from the clamped 1, so the overshoot of the big drag is not remembered: 1 - 150 / 600
    // = 0.75.
    EXPECT_FLOAT_EQ(view->horizontalPosition, 0.75f);
    view->scrollBy(10000, 0);
    EXPECT_FLOAT_EQ(view->horizontalPosition, 0);
    // Content that fits its viewport does not move.
    content->rect->width = 300;
    view->scrollBy(-100, 0);
    EXPECT_FLOAT_EQ(view->horizontalPosition, 0);
    // Content of 300 in a viewport of 400 reports 0, not -100.
    EXPECT_FLOAT_EQ(view->scrollableWidth(), 0);
}

TEST_F(TouchTest, TouchTargetIsTheTopmostObjectThatCatchesTheTouch) {
    // Item 2's label has an image of its own: the touch reaches the label, the button is its parent.
    sc::Object& label = box("Label", &items[1]->object(), {0, 0, 100, 100});
    EXPECT_EQ(sc::touchTarget(t.engine, 250, 150), &label);
    // buttonAt climbs from the object that was hit to a button among its parents. Screen has none,
    // so the touch at (50, 50) below gives null.
    EXPECT_EQ(sc::buttonAt(t.engine, 250, 150), items[1]);
    EXPECT_EQ(sc::touchTarget(t.engine, 50, 50)->path(), screen->path());
    EXPECT_EQ(sc::buttonAt(t.engine, 50, 50), nullptr);
    // Item 6 lies at x 600..700 behind the viewport's edge: the screen takes that touch.
    EXPECT_EQ(sc::buttonAt(t.engine, 650, 150), nullptr);
    view->horizontalPosition = 1;
    // Fully scrolled, the content has moved left by 600, so item 7 covers x 100 to 200.
    EXPECT_EQ(sc::buttonAt(t.engine, 150, 150), items[6]);

    // An overlay drawn later takes touches unless its image lets them through or its group does.
    sc::Object& overlay = box("Overlay", canvas, {0, 0, 1280, 720});
    // The point lies inside Play, which spans 600 to 800 by 500 to 580, but the overlay above it
    // has no button of its own.
    EXPECT_EQ(sc::buttonAt(t.engine, 700, 540), nullptr);
    overlay.get<sc::Image>()->catchesTouches = false;
    EXPECT_EQ(sc::buttonAt(t.engine, 700, 540), play);
    // Catching is switched back on so that the next check depends on the group alone.
    overlay.get<sc::Image>()->catchesTouches = true;
    overlay.add<sc::Group>().blocksTouches = false;
    EXPECT_EQ(sc::buttonAt(t.engine, 700, 540), play);
}

TEST_F(TouchTest, WhyNotClickableNamesWhatKeepsTheTouchAway) {
    // Its box ends at y = 500, exactly where Play begins. The two do not overlap, so Play is held
    // back by the modal rule and not by being covered.
    sc::Object& dialogue = box("Dialogue", screen, {400, 200, 400, 300});
    dialogue.add<sc::Modal>();
    sc::Button& yes = button("Yes", &dialogue, {20, 200, 100, 60});
    dialogue.setActive(false);
    // Spans 590 to 890 by 490 to 640, which hides Play entirely.
    sc::Object& cover = box("Cover", canvas, {590, 490, 300, 150});
    cover.setActive(false);

    struct Case {
        const char* what;
        // Runs after the shared state has been reset, so each case changes just what it needs.
        std::function<void()> arrange;
        sc::Button* button;
        std::string reason;  // empty: clickable
    } cases[] = {
        {"visible item", [] {}, items[0], ""},
        {"item behind the viewport's edge", [] {}, items[7], "is outside the visible part of 'Canvas/Screen/List'"},
        {"scrolled into view", [&] { view->horizontalPosition = 1; }, items[7], ""},
        {"scrolled out again, on screen left of the list", [&] { view->horizontalPosition = 1; }, items[5],
         "is outside the visible part of 'Canvas/Screen/List'"},
        {"scrolled out past the screen's edge", [&] { view->horizontalPosition = 1; }, items[0], "is off screen"},
        {"off screen", [&] { play->object().rect->x = 1300; }, play, "is off screen"},
        {"partly on screen", [&] { play->object().rect->x = 1200; }, play, ""},
        {"under a panel", [&] { cover.setActive(true); }, play, "is covered by 'Canvas/Cover'"},
        {"under a modal dialogue", [&] { dialogue.setActive(true); }, play,
         "is under the modal dialogue 'Canvas/Screen/Dialogue'"},
        {"inside the modal dialogue", [&] { dialogue.setActive(true); }, &yes, ""},
        {"far from the dialogue's box, still under it", [&] { dialogue.setActive(true); }, items[0],
         "is under the modal dialogue 'Canvas/Screen/Dialogue'"},
    };
    for (const Case& c : cases) {
        // The cases share one scene, so scroll, Play's place and both panels go back to their
        // start first; otherwise one case would leak into the next. Fully scrolled, item 6 lies at
        // 0 to 100, on screen but left of the list, while item 1 lies at -500 and is reported as
        // off screen instead.
        view->horizontalPosition = 0;
        play->object().rect->x = 600;
        cover.setActive(false);
        dialogue.setActive(false);
        c.arrange();
        const std::string why = c.button->whyNotClickable();
        if (c.reason.empty()) {
            EXPECT_EQ(why, "") << c.what;
            continue;
        }
        // Matches part of the text, so the wording around the reason may change freely.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        int pressed = 0;
        // The listener shows that a refused click runs no handlers, beyond returning false.
        c.button->addListener("count", [&] { ++pressed; });
        EXPECT_FALSE(c.button->click()) << c.what;
        EXPECT_EQ(pressed, 0) << c.what;
        // The listener refers to this pass's local counter, and buttons recur in later cases, so
        // it must not outlive the pass.
        c.button->removeAllListeners();
    }
}

TEST_F(TouchTest, TheTopmostModalWinsAndAControlDrawnAboveItStillActs) {
    sc::Object& first = box("First", screen, {100, 100, 400, 300});
    first.add<sc::Modal>();
    sc::Button& firstOk = button("Ok", &first, {0, 0, 100, 60});
    // Sits directly on the canvas after Screen, so it is drawn above First, which is inside
    // Screen.
    sc::Object& second = box("Second", canvas, {700, 100, 400, 300});
    second.add<sc::Modal>();
    sc::Button& secondOk = button("Ok", &second, {0, 0, 100, 60});
    EXPECT_EQ(sc::topModal(t.engine), &second);
    // Being inside a modal is not enough: First's own button is held back while another modal is
    // on top.
    EXPECT_NE(firstOk.whyNotClickable().find("under the modal dialogue 'Canvas/Second'"), std::string::npos);
    EXPECT_EQ(secondOk.whyNotClickable(), "");
    second.setActive(false);
    EXPECT_EQ(firstOk.whyNotClickable(), "");
    // A loading bar, a toast button or anything else drawn after the modal is on top of it.
    sc::Button& later = button("Later", canvas, {1100, 600, 100, 60});
    EXPECT_EQ(later.whyNotClickable(), "");
    // A button without a rectangle (nothing to aim at) is still held back by a modal.
    sc::Button& bare = t.engine.create("Bare", screen).add<sc::Button>();
    // Bare comes after First among Screen's children, yet without a rectangle that later place
    // does not put it above the modal.
    EXPECT_NE(bare.whyNotClickable().find("under the modal dialogue 'Canvas/Screen/First'"), std::string::npos);
    first.setActive(false);
    EXPECT_EQ(bare.whyNotClickable(), "");
}

TEST_F(TouchTest, ADialogueClosesWithItsScreenAndStaysClosedWhenTheScreenReturns) {
    sc::Object& dialogue = box("Dialogue", screen, {400, 200, 400, 300});
    dialogue.add<sc::Modal>();
    EXPECT_TRUE(dialogue.activeInHierarchy());
    screen->setActive(false);
    // Closing the screen clears the dialogue's own active flag, not just the state it inherits.
    // That is why it stays closed when the screen returns and no longer blocks Play.
    EXPECT_FALSE(dialogue.activeSelf());
    screen->setActive(true);
    EXPECT_FALSE(dialogue.activeInHierarchy());
    EXPECT_EQ(sc::topModal(t.engine), nullptr);
    EXPECT_EQ(play->whyNotClickable(), "");
    // Switching the component off is not closing the dialogue.
    dialogue.setActive(true);
    dialogue.get<sc::Modal>()->setEnabled(false);
    EXPECT_TRUE(dialogue.activeSelf());
    // A disabled Modal does not count as one, even though its object is still showing.
    EXPECT_EQ(sc::topModal(t.engine), nullptr);
}

}  // namespace
