/*
 * Drives the UI layer with pointer, wheel, focus and back-key calls, then checks click counters,
 * scroll positions, held keys and pixels read back from GL. Both fixtures build a canvas in a test
 * engine and put a layer on it; the second adds an advert simulator whose adverts and banners the
 * layer draws and takes input for. Time moves only when a test steps the engine or the layer, so
 * momentum and countdowns are exact. The GL context is shared between tests, so a test sets its
 * own target before it draws.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <functional>

#include "backends/adsim/ad_sim.hpp"
#include "backends/gl/ad_overlay.hpp"
#include "backends/gl/ui_layer.hpp"
#include "gl/gl_context.hpp"
#include "gl/ui_scene.hpp"
#include "support/test_engine.hpp"

namespace {

using sc::Color;
using sc::UiRect;
using sc::test::GlContext;

const std::filesystem::path kContent = STUNTCAR_DATA_DIR;

// A screen of two buttons side by side, a third one below, a level-style scrolling list
// and an on-screen driving control, in a 1280x720 window (framebuffer pixels = reference).
class UiInputTest : public ::testing::Test {
protected:
    GlContext& gl = GlContext::shared();
    sc::test::TestEngine t;
    sc::Engine& e = t.engine;
    int left = 0, right = 0, below = 0, items = 0, nitroBursts = 0;
    // Declared after the engine so that it is destroyed before it.
    std::unique_ptr<sc::gl::UiLayer> ui;

    void SetUp() override {
        t.loadScene("ui", [this](sc::Engine& engine) {
            sc::Object& canvas = engine.create("Canvas");
            canvas.rect = UiRect{0, 0, 1280, 720};
            sc::test::uiButton(engine, &canvas, "Left", UiRect{100, 100, 200, 100}, Color{0, 0.6f, 0, 1}, &left);
            sc::test::uiButton(engine, &canvas, "Right", UiRect{400, 100, 200, 100}, Color{0, 0, 0.8f, 1}, &right);
            sc::test::uiButton(engine, &canvas, "Below", UiRect{100, 250, 200, 100}, Color{0.8f, 0, 0, 1}, &below);

            sc::Object& view = engine.create("List", &canvas);
            view.rect = UiRect{100, 400, 600, 150};
            auto& scroll = view.add<sc::ScrollView>();
            sc::Object& content = engine.create("Content", &view);
            // 1800 px of content in a 600 px view leaves 1200 px to scroll, so a
            // horizontalPosition of 0.5 means 600 px.
            content.rect = UiRect{0, 0, 1800, 150};
            scroll.content = &content;
            // Items start 180 px apart and are 160 px wide. Item9 covers 1640 to 1800, the very
            // end of the content, so it shows in full only when the list is scrolled all the way.
            for (int i = 0; i < 10; ++i)
                sc::test::uiButton(engine, &content, "Item" + std::to_string(i), UiRect{20 + i * 180.0f, 10, 160, 130},
                                   Color{1, 1, 1, 1}, &items);

            sc::Button& nitro = sc::test::uiButton(engine, &canvas, "Nitro", UiRect{1000, 500, 150, 150},
                                                   Color{1, 1, 1, 0.25f}, &nitroBursts);
            // This component is what makes the button a driving control: it holds the N key while
            // touched, and setTouchControlsVisible can hide it.
            nitro.object().add<sc::KeyControl>(sc::key::N);
        });
        ui = std::make_unique<sc::gl::UiLayer>(e, kContent);
    }
    sc::ScrollView& list() { return *e.find("Canvas/List")->get<sc::ScrollView>(); }
    // Presses and releases at one point with no time or movement between, so it can never turn
    // into a drag.
    void tap(float x, float y) {
        ui->pointerDown(x, y);
        ui->pointerUp(x, y);
    }
};

TEST_F(UiInputTest, APressActsOnReleaseInsideTheSameButton) {
    // Left covers x 100 to 300 and Right 400 to 600, both at y 100 to 200. So 350 falls in the gap
    // between them and 450 on Right.
    struct Case {
        const char* what;
        float downX, downY, upX, upY;
        int clicks;
    } cases[] = {
        {"down and up inside", 150, 150, 160, 160, 1},
        {"slid off before release", 150, 150, 350, 150, 0},
        {"slid in from outside", 350, 150, 150, 150, 0},
        {"slid onto another button", 150, 150, 450, 150, 0},
    };
    for (const Case& c : cases) {
        // The counters belong to the fixture and would otherwise carry clicks from one case into
        // the next.
        left = right = 0;
        ui->pointerDown(c.downX, c.downY);
        EXPECT_EQ(left, 0) << c.what << ": nothing happens at the touch";
        ui->pointerMove(c.upX, c.upY);
        ui->pointerUp(c.upX, c.upY);
        EXPECT_EQ(left, c.clicks) << c.what;
        EXPECT_EQ(right, 0) << c.what;
    }
}

TEST_F(UiInputTest, AButtonThatCannotBePressedIgnoresThePointer) {
    e.find("Canvas/Left")->get<sc::Button>()->interactable = false;
    tap(150, 150);
    EXPECT_EQ(left, 0);
    // Hovering follows the same rule as pressing: a button that is not interactable is passed
    // over.
    ui->pointerMove(150, 150);
    EXPECT_EQ(ui->hoveredButton(), nullptr);
    ui->pointerMove(450, 150);
    EXPECT_EQ(ui->hoveredButton(), e.find("Canvas/Right")->get<sc::Button>());
}

TEST_F(UiInputTest, WindowCoordinatesAreMappedThroughTheLetterbox) {
    // 1920x720: the layout sits 320 px in from the left at scale 1.
    gl.target(1920, 720);
    // The pointer calls carry no window size, so this draw has to come before the taps. After it,
    // window x 470 maps to 470 - 320 = 150, inside Left, while 150 maps to -170, off the layout.
    ui->draw(1920, 720);
    tap(150, 150);
    EXPECT_EQ(left, 0) << "that is the margin";
    tap(470, 150);
    EXPECT_EQ(left, 1);
}

TEST_F(UiInputTest, FocusMovesToTheNearestButtonInTheDirectionAndPressClicksIt) {
    // A move with no direction is enough to make a focus appear; which button gets it is left
    // open, hence the walk below.
    ui->focusMove(0, 0);
    ASSERT_NE(ui->focusedButton(), nullptr) << "the first move shows a focus";
    // Walk to the top-left button whatever the starting point.
    for (int i = 0; i < 4; ++i) ui->focusMove(-1, 0), ui->focusMove(0, -1);
    EXPECT_EQ(ui->focusedButton(), e.find("Canvas/Left")->get<sc::Button>());
    ui->focusMove(1, 0);
    EXPECT_EQ(ui->focusedButton(), e.find("Canvas/Right")->get<sc::Button>());
    // With no button in the direction asked for, the focus stays where it is instead of wrapping
    // or clearing.
    ui->focusMove(0, -1);
    EXPECT_EQ(ui->focusedButton(), e.find("Canvas/Right")->get<sc::Button>()) << "nothing above";
    ui->focusMove(-1, 0);
    EXPECT_EQ(ui->focusedButton(), e.find("Canvas/Left")->get<sc::Button>());
    ui->focusMove(0, 1);
    EXPECT_EQ(ui->focusedButton(), e.find("Canvas/Below")->get<sc::Button>());
    ui->focusPress();
    EXPECT_EQ(below, 1);
    EXPECT_EQ(left + right, 0);
    EXPECT_NE(ui->focusedButton()->object().name(), "Nitro");
}

TEST_F(UiInputTest, FocusReachesListItemsOutOfViewByScrollingToThem) {
    ui->focusMove(0, 0);
    // Goes left and down more often than needed, so that the walk ends at the start of the list
    // wherever the focus began.
    for (int i = 0; i < 4; ++i) ui->focusMove(-1, 0), ui->focusMove(0, 1);
    // Nine steps lead from Item0 to Item9. The three left over must not carry the focus on to
    // Nitro, which lies further right but is a driving control.
    for (int i = 0; i < 12; ++i) ui->focusMove(1, 0);
    ASSERT_NE(ui->focusedButton(), nullptr);
    EXPECT_EQ(ui->focusedButton()->object().name(), "Item9");
    EXPECT_FLOAT_EQ(list().horizontalPosition, 1) << "scrolled to the end to show it";
    ui->focusPress();
    EXPECT_EQ(items, 1);
}

// A player without a pointer answers a dialogue the moment it comes up: its first button
// has the focus (drawn as such), Return presses it, Tab walks its buttons and wraps, and
// nothing under the dialogue can be reached.
TEST_F(UiInputTest, ADialogueThatComesUpGivesItsFirstButtonTheFocusAndTabWalksItsButtons) {
    int yes = 0, no = 0;
    sc::Object& dialogue = sc::test::uiPanel(e, e.find("Canvas"), "Dialogue", UiRect{0, 0, 1280, 720}, Color{0, 0, 0, 0.5f});
    dialogue.add<sc::Modal>();
    sc::test::uiButton(e, &dialogue, "Yes", UiRect{400, 300, 200, 100}, Color{0, 1, 0, 1}, &yes);
    sc::test::uiButton(e, &dialogue, "No", UiRect{700, 300, 200, 100}, Color{1, 0, 0, 1}, &no);
    // Built hidden, so that the layer first meets the dialogue as one that comes up while another
    // button has the focus.
    dialogue.setActive(false);
    ui->focusMove(0, 0);
    ASSERT_NE(ui->focusedButton(), nullptr) << "a button of the screen first";

    dialogue.setActive(true);
    gl.target(1280, 720, {0, 0, 0});
    ui->draw(1280, 720);  // the frame on which it shows
    ASSERT_NE(ui->focusedButton(), nullptr);
    EXPECT_EQ(ui->focusedButton()->object().name(), "Yes");
    ui->focusNext();
    EXPECT_EQ(ui->focusedButton()->object().name(), "No");
    ui->focusNext();
    EXPECT_EQ(ui->focusedButton()->object().name(), "Yes") << "Tab wraps inside the dialogue";
    ui->focusNext(true);
    EXPECT_EQ(ui->focusedButton()->object().name(), "No") << "Shift+Tab goes back";
    ui->focusPress();
    EXPECT_EQ(no, 1);
    // Return went to the focused button alone: neither Yes nor a button under the dialogue was
    // clicked.
    EXPECT_EQ(left + right + below + yes, 0);

    // The back key has no meaning for a plain dialogue: only an advert takes it.
    EXPECT_FALSE(ui->backPressed());
}

TEST_F(UiInputTest, ADrivingControlHoldsItsKeyWhileTouched) {
    // The centre of Nitro: 1000 + 75 and 500 + 75.
    ui->pointerDown(1075, 575);
    // Every check of the key comes after an engine frame, which brings the touch into the input
    // state.
    e.frame();
    EXPECT_TRUE(e.input().keyHeld(sc::key::N));
    EXPECT_EQ(nitroBursts, 1) << "its other listeners run at the touch";
    e.frame();
    EXPECT_TRUE(e.input().keyHeld(sc::key::N)) << "still held";
    // This is 100 px left of the control. An ordinary button would drop the press here, but a
    // driving control keeps it until the finger lifts.
    ui->pointerMove(900, 575);
    e.frame();
    EXPECT_TRUE(e.input().keyHeld(sc::key::N)) << "a finger sliding off keeps the control held";
    ui->pointerUp(900, 575);
    e.frame();
    EXPECT_FALSE(e.input().keyHeld(sc::key::N));
    // Still 1 after the release: a driving control clicks at the touch and not a second time when
    // let go.
    EXPECT_EQ(nitroBursts, 1);
}

TEST_F(UiInputTest, HiddenDrivingControlsAreNeitherDrawnNorPressed) {
    ui->setTouchControlsVisible(false);
    ui->pointerDown(1075, 575);
    e.frame();
    EXPECT_FALSE(e.input().keyHeld(sc::key::N));
    ui->pointerUp(1075, 575);
    EXPECT_EQ(nitroBursts, 0);
    gl.target(1280, 720, {0, 0, 0});
    ui->draw(1280, 720);
    // The pixel still has the colour the target was cleared to, so nothing was drawn there.
    EXPECT_EQ(gl.read().at(1075, 575), (std::array<int, 3>{0, 0, 0}));
    ui->setTouchControlsVisible(true);
    gl.target(1280, 720, {0, 0, 0});
    ui->draw(1280, 720);
    auto p = gl.read().at(1075, 575);
    // White at alpha 0.25 over black gives 0.25 * 255, about 64.
    EXPECT_NEAR(p[0], 64, 4) << "translucent over the world";
}

TEST_F(UiInputTest, DraggingAListScrollsItInsteadOfPressingAndItCoastsToAStop) {
    // Starts at content x 200, the left edge of Item1, so the drag has a button it could wrongly
    // press.
    ui->pointerDown(300, 475);
    ui->update(1 / 60.0f);
    for (int i = 1; i <= 10; ++i) {
        // Ten moves of 20 px take the finger from 300 to 100. The update after each one supplies
        // the time that a move does not carry, which makes the speed 1200 px a second.
        ui->pointerMove(300 - 20.0f * i, 475);
        ui->update(1 / 60.0f);
    }
    const float released = list().horizontalPosition;
    EXPECT_NEAR(released, 200.0f / 1200, 1e-4) << "the content followed the finger 200 px";
    ui->pointerUp(100, 475);
    EXPECT_EQ(items, 0) << "a drag is not a press";
    float last = released;
    // Half a second of coasting, during which the list may slow down but must never run backwards.
    for (int i = 0; i < 30; ++i) {
        ui->update(1 / 60.0f);
        EXPECT_GE(list().horizontalPosition, last);
        last = list().horizontalPosition;
    }
    EXPECT_GT(last, released + 0.05f) << "momentum carried it on";
    // Ten more seconds, well past any coasting. The exact comparison after it demands a real stop,
    // not ever smaller steps.
    for (int i = 0; i < 600; ++i) ui->update(1 / 60.0f);
    const float rest = list().horizontalPosition;
    ui->update(1 / 60.0f);
    EXPECT_EQ(list().horizontalPosition, rest) << "and it came to rest";
    EXPECT_LE(rest, 1.0f);
}

TEST_F(UiInputTest, TheWheelScrollsTheListUnderThePointerWithinItsEnds) {
    // The wheel call has no position of its own; it acts on whatever lies under the last pointer
    // move.
    ui->pointerMove(300, 475);
    ui->wheel(0, -1);
    EXPECT_GT(list().horizontalPosition, 0) << "wheel towards the player: further along";
    // Far more notches than the list needs, so this also shows that the position stops at exactly
    // 1 and does not run past it.
    for (int i = 0; i < 50; ++i) ui->wheel(0, -1), ui->update(0.05f);
    EXPECT_FLOAT_EQ(list().horizontalPosition, 1);
    for (int i = 0; i < 50; ++i) ui->wheel(0, 1), ui->update(0.05f);
    EXPECT_FLOAT_EQ(list().horizontalPosition, 0);
    ui->pointerMove(150, 150);
    // The list stands at 0, where this notch would move it forward if it reached it, so an
    // unchanged 0 means something.
    ui->wheel(0, -1);
    EXPECT_FLOAT_EQ(list().horizontalPosition, 0) << "not under the pointer";
}

TEST_F(UiInputTest, DrawingRestoresTheGlStateItChanges) {
    gl.target(640, 360);
    // Blending, depth test, scissor box and viewport are set to values that drawing the interface
    // has reason to change, so a missing restore shows up in the checks.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    glViewport(0, 0, 640, 360);
    ui->draw(640, 360);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // program starts at -1, so the 0 expected below, meaning no program bound, must come from the
    // query.
    GLint box[4], program = -1;
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[3], 4);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The context outlives this test, so the states switched on above are switched off again for
    // the next one.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_LE(ui->lastDrawCalls(), 6) << "one batch, split only by text and clipping";
}

// ---------------------------------------------------------------- adverts and toast

class AdOverlayTest : public ::testing::Test {
protected:
    GlContext& gl = GlContext::shared();
    sc::test::TestEngine t;
    sc::Engine& e = t.engine;
    // Installed before the layer is built and before any advert is loaded, since the loads in
    // SetUp go through it.
    std::shared_ptr<sc::AdSim> sim = sc::installAdSim(e);
    int behind = 0;
    std::unique_ptr<sc::gl::UiLayer> ui;
    std::shared_ptr<sc::InterstitialAd> interstitial;
    std::shared_ptr<sc::RewardedAd> rewarded;

    void SetUp() override {
        t.loadScene("ui", [this](sc::Engine& engine) {
            sc::Object& canvas = engine.create("Canvas");
            canvas.rect = UiRect{0, 0, 1280, 720};
            // Placed so that a tap on the close control that went through the advert would be
            // counted here.
            sc::test::uiButton(engine, &canvas, "Behind", UiRect{1100, 0, 180, 200}, Color{0, 1, 0, 1}, &behind);
        });
        ui = std::make_unique<sc::gl::UiLayer>(e, kContent);
        sim->loadInterstitial(sc::testAdUnitId(sc::AdFormat::Interstitial), {},
                              [this](auto ad, auto) { interstitial = ad; });
        sim->loadRewarded(sc::testAdUnitId(sc::AdFormat::Rewarded), {}, [this](auto ad, auto) { rewarded = ad; });
        // Loads finish in engine time and not inside the call, so both callbacks need this second
        // to run.
        e.advance(1.0);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // adverts without checking them.
        ASSERT_TRUE(interstitial && rewarded);
    }
    // The window's loop: engine frames only while no advert blocks the game.
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that comes out as 185.999 still
        // gives 186 steps.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            // Asked anew at every step, so the game stops and resumes by itself as adverts come
            // and go.
            if (!ui->blocksGame()) e.frame(1 / 60.0f);
            ui->update(1 / 60.0f);
        }
    }
    // Draws onto black without moving time, so a pixel that is not black was drawn by the layer at
    // this moment.
    GlContext::Image picture() {
        gl.target(1280, 720, {0, 0, 0});
        ui->draw(1280, 720);
        return gl.read();
    }
    sc::ScreenRect close = sc::gl::AdOverlay::closeRect();
    void tapClose() {
        ui->pointerDown(close.x + close.width / 2, close.y + close.height / 2);
        ui->pointerUp(close.x + close.width / 2, close.y + close.height / 2);
    }
};

TEST_F(AdOverlayTest, AnInterstitialCoversTheGameUntilItsCountdownEndsAndThePlayerClosesIt) {
    bool closed = false;
    interstitial->onAdFullScreenContentClosed.add([&] { closed = true; });
    interstitial->show();
    ASSERT_TRUE(ui->blocksGame());
    const double gameTime = e.time().unscaledTime();
    tapClose();
    EXPECT_TRUE(ui->blocksGame()) << "no close control during the countdown";
    EXPECT_EQ(behind, 0) << "the button behind the advert is out of reach";
    auto during = picture();
    EXPECT_EQ(during.at(close.x + close.width / 2, close.y + close.height / 2)[0] > 200, false);
    // While the advert blocks the game, run steps only the layer, so the countdown has to finish
    // on the layer's updates alone.
    run(sim->config().interstitialSeconds + 0.1);
    EXPECT_EQ(e.time().unscaledTime(), gameTime) << "the game stood still behind it";
    auto after = picture();
    EXPECT_GT(after.at(int(close.x + close.width / 2), int(close.y + 10))[0], 200) << "the close control is up";
    // The end of the countdown only brings the control; closing still takes the player's tap.
    EXPECT_FALSE(closed);
    tapClose();
    EXPECT_FALSE(ui->blocksGame());
    EXPECT_TRUE(closed);
    EXPECT_EQ(behind, 0) << "the tap that closed the advert goes no further";
}

// The close control is the advert's one control: it has the focus as soon as it shows, and
// Return (the focus press) or the back key closes the advert; before that, neither does.
TEST_F(AdOverlayTest, TheKeyboardAndThePadCloseAnAdvertOnceItsCloseControlShows) {
    struct Case {
        const char* key;
        std::function<void(sc::gl::UiLayer&)> press;
    } cases[] = {
        {"Return / pad A", [](sc::gl::UiLayer& layer) { layer.focusPress(); }},
        {"Escape / pad Back", [](sc::gl::UiLayer& layer) { EXPECT_TRUE(layer.backPressed()) << "the advert took it"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case loads and shows an advert of its own, because the one before it has been
        // closed.
        std::shared_ptr<sc::InterstitialAd> ad;
        sim->loadInterstitial(sc::testAdUnitId(sc::AdFormat::Interstitial), {}, [&](auto a, auto) { ad = a; });
        e.advance(1.0);
        ASSERT_TRUE(ad);
        ad->show();
        run(1);
        // During the countdown the back key must still report that the advert took it, although
        // the advert stays up. Otherwise the screen behind would act on it.
        c.press(*ui);
        ASSERT_TRUE(ui->blocksGame()) << "no close during the countdown";
        // Together with the second already run, this ends one second past the countdown.
        run(sim->config().interstitialSeconds);
        auto shot = picture();
        // The focus ring around the close control, outside its white disc.
        const int ringX = int(close.x + close.width / 2), ringY = int(close.y + close.height + 4);
        EXPECT_GT(shot.at(ringX, ringY)[0], 200);
        EXPECT_GT(shot.at(ringX, ringY)[1], 150);
        c.press(*ui);
        EXPECT_FALSE(ui->blocksGame());
        EXPECT_EQ(behind, 0) << "the key that closed it went no further";
    }
    EXPECT_FALSE(ui->backPressed()) << "with no advert up the back key is the screen's";
}

// In an automation session with a window the game's frames go on behind a shown advert,
// and the network's own countdown brings the close control as it does headless.
TEST_F(AdOverlayTest, TheNetworksCountdownAlsoBringsTheCloseControl) {
    interstitial->show();
    // Lets the layer take notice of the advert while adding nothing to its own countdown, so only
    // the engine's time below can bring the close control.
    ui->update(0);
    // Steps the engine directly. run would not do here, because it holds the engine still while an
    // advert blocks the game.
    e.advance(sim->config().interstitialSeconds + 0.1);
    ui->focusPress();
    EXPECT_FALSE(ui->blocksGame());
}

TEST_F(AdOverlayTest, ARewardedAdvertPaysWhenItsCountdownEndsAndOnlyOnce) {
    int rewards = 0;
    rewarded->show([&](const sc::Reward&) { ++rewards; });
    // Stops half a second short. The next run of one second ends half a second past the countdown,
    // so the reward must fall between the two checks.
    run(sim->config().rewardedSeconds - 0.5);
    EXPECT_EQ(rewards, 0);
    auto midway = picture();
    run(1.0);
    EXPECT_EQ(rewards, 1);
    // Time goes on with the advert still up, which would show a reward paid again on later
    // updates.
    run(3.0);
    EXPECT_EQ(rewards, 1);
    tapClose();
    EXPECT_FALSE(ui->blocksGame());
    EXPECT_EQ(rewards, 1);
    EXPECT_GT(midway.at(640, 200)[0], 60) << "the purple card";
}

TEST_F(AdOverlayTest, ClosingEarlyIsImpossibleAndAnAdvertClosedElsewhereLeavesTheScreen) {
    int rewards = 0;
    rewarded->show([&](const sc::Reward&) { ++rewards; });
    run(2);
    tapClose();
    EXPECT_TRUE(ui->blocksGame());
    // Closes the advert through the simulator without touching the layer, which must notice by
    // itself and give the game back.
    sim->closeShown();  // as ads.close does
    EXPECT_FALSE(ui->blocksGame());
    // The game runs again here, so both the engine and the layer are stepped. A countdown left
    // over in either would have the chance to pay.
    run(20);
    EXPECT_EQ(rewards, 0) << "an advert not watched to the end does not pay";
}

TEST_F(AdOverlayTest, BannersAreDrawnWhereTheNetworkPlacesThemAndATapClicksThem) {
    auto view = sim->createBannerView(sc::testAdUnitId(sc::AdFormat::Banner), sc::AdSize::banner(), sc::AdPosition::Bottom);
    int clicks = 0;
    view->onAdClicked.add([&] { ++clicks; });
    view->loadAd({});
    e.advance(1.0);
    // A copy, so the rectangle of the shown banner can still be used after the view is hidden.
    auto state = sim->views().at(0);
    ASSERT_TRUE(state.visible());
    auto img = picture();
    // Centred across the banner and 8 px above its bottom edge; the same point serves for the
    // picture, the tap and the check after hiding.
    const int cx = int(state.rect.x + state.rect.width / 2), cy = int(state.rect.y + state.rect.height - 8);
    EXPECT_GT(img.at(cx, cy)[0], 200) << "the banner's light card";
    // Five pixels above the banner nothing is drawn, so its card keeps to the rectangle the
    // network gave.
    EXPECT_EQ(img.at(cx, int(state.rect.y) - 5), (std::array<int, 3>{0, 0, 0}));
    ui->pointerDown(float(cx), float(cy));
    ui->pointerUp(float(cx), float(cy));
    EXPECT_EQ(clicks, 1);
    view->hide();
    EXPECT_EQ(picture().at(cx, cy), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(AdOverlayTest, TheToastShowsNearTheBottomForThreeAndAHalfSeconds) {
    e.toast().showLong("Reward unlocked", e.time().unscaledTime());
    run(0.5);
    auto img = picture();
    int lit = 0;
    // Counts bright pixels along one row, so the check does not depend on where each letter falls.
    for (int x = 240; x < 1040; ++x)
        if (img.at(x, 625)[0] > 150) ++lit;
    EXPECT_GT(lit, 20) << "its text";
    EXPECT_EQ(img.at(640, 400), (std::array<int, 3>{0, 0, 0}));
    // 0.5 + 3.1 = 3.6 seconds since the toast began, just past its 3.5.
    run(3.1);
    img = picture();
    lit = 0;
    // The limit is 20 here instead of 150, so that even a faint remainder of the toast would be
    // counted.
    for (int x = 240; x < 1040; ++x)
        if (img.at(x, 625)[0] > 20) ++lit;
    EXPECT_EQ(lit, 0) << "gone after 3.5 s";
}

}  // namespace
