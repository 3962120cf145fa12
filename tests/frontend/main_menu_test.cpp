/*
 * Drives the game's main menu scene headlessly, tapping controls and stepping frames, then reads
 * back what a player or the device would notice: saved numbers, visible panels, clips played,
 * pages opened and advert requests. Each test starts from a menu that has just been opened, and
 * reloads it when a saved value must be picked up at creation. Counts and sound marks are taken
 * before the action under test, so that only what follows it is judged. Many checks run one or
 * more frames after an action, because the scene updates icons, buttons and panels as frames pass.
 * The later groups check layout, the car stand, modal dialogues, rating and the developer panel.
 */
#include <gtest/gtest.h>

#include "frontend/main_menu_script.hpp"
#include "frontend/developer_screen.hpp"
#include "frontend_world.hpp"

namespace {

using fetest::FrontWorld;
namespace paths = game::menu_paths;
namespace keys = game::keys;

// googletest builds a new fixture object for each test, so saved numbers, device records and
// advert requests held in the world do not carry over from one test to the next. Static variables
// do, and a test that changes one has to put it back.
class MainMenuTest : public ::testing::Test {
protected:
    FrontWorld w;
    void SetUp() override { w.openMenu(); }
    // Looks the script up at each call instead of keeping a reference, so it also suits a test
    // that has reloaded the menu.
    game::MainMenuScript& menu() { return w.comp<game::MainMenuScript>(paths::kMainMenu); }
};

TEST_F(MainMenuTest, FirstCreationSetsFirstPlayForGood) {
    // The menu was already created once in SetUp, so the key is expected to be set before the test
    // does anything. The reload then shows that a second creation leaves it at 1.
    EXPECT_EQ(w.prefs.getInt(keys::firstPlay), 1);
    w.reloadMenu();
    EXPECT_EQ(w.prefs.getInt(keys::firstPlay), 1);
}

TEST_F(MainMenuTest, CreationAsksForTheMenuBanner) {
    // Opening the menu in SetUp may already have requested a banner, so the reload is measured
    // against this count: exactly one more request, and the newest one carries the first banner
    // id.
    size_t before = w.sim->requestsOf(sc::AdSimKind::Banner).size();
    w.reloadMenu();
    auto banners = w.sim->requestsOf(sc::AdSimKind::Banner);
    ASSERT_EQ(banners.size(), before + 1);
    EXPECT_EQ(banners.back().unitId, w.adSettings.bannerAdIds[0]);
}

// The saved number works as a mute flag: 1 means silence and volume 0, while 0 means sound on and
// volume 1. The reload shows the saved value being applied at creation, the taps show it being
// applied at once.
TEST_F(MainMenuTest, SoundSwitchTogglesTheKeyAndTheListenerVolumeWithoutAClick) {
    w.prefs.setInt(keys::sound, 1);
    w.reloadMenu();
    EXPECT_EQ(w.engine.audio().listenerVolume(), 0.0f);

    w.tap(paths::kSettingsButton);
    EXPECT_TRUE(w.shown(std::string(paths::kSoundButton) + "/Off"));
    EXPECT_FALSE(w.shown(std::string(paths::kSoundButton) + "/On"));
    size_t sounds = w.soundMark();
    w.tap(paths::kSoundButton);
    EXPECT_EQ(w.prefs.getInt(keys::sound), 0);
    EXPECT_EQ(w.engine.audio().listenerVolume(), 1.0f);
    // The key and the volume are checked directly after the tap, the On and Off pictures only
    // after a further frame.
    w.engine.frame();
    EXPECT_TRUE(w.shown(std::string(paths::kSoundButton) + "/On"));
    EXPECT_FALSE(w.shown(std::string(paths::kSoundButton) + "/Off"));
    w.tap(paths::kSoundButton);
    EXPECT_EQ(w.prefs.getInt(keys::sound), 1);
    EXPECT_EQ(w.engine.audio().listenerVolume(), 0.0f);
    EXPECT_TRUE(w.clips(sounds).empty());
}

// The negation is logical, not bitwise: 0 becomes 1, 1 becomes 0, and a stray 5 counts as true and
// so becomes 0. Flipping the switch neither clicks nor makes the device vibrate.
TEST_F(MainMenuTest, VibrationSwitchWritesTheNegationOfTheStoredValue) {
    w.tap(paths::kSettingsButton);
    size_t sounds = w.soundMark();
    w.tap(paths::kVibrationButton);
    EXPECT_EQ(w.prefs.getInt(keys::vibration), 1);
    w.tap(paths::kVibrationButton);
    EXPECT_EQ(w.prefs.getInt(keys::vibration), 0);
    w.prefs.setInt(keys::vibration, 5);
    w.tap(paths::kVibrationButton);
    EXPECT_EQ(w.prefs.getInt(keys::vibration), 0);
    EXPECT_TRUE(w.clips(sounds).empty());
    EXPECT_EQ(w.engine.device().vibrations(), 0);
}

TEST_F(MainMenuTest, GhostCarSwitchReadsNothingSavedAsOnAndSavesOneOrZero) {
    const std::string on = std::string(paths::kGhostCarButton) + "/On", off = std::string(paths::kGhostCarButton) + "/Off";
    w.tap(paths::kSettingsButton);
    EXPECT_TRUE(w.shown(on));
    EXPECT_FALSE(w.shown(off));
    size_t sounds = w.soundMark();
    w.tap(paths::kGhostCarButton);
    // findInt, unlike a plain read with a default, tells a saved 0 from a key that was never
    // saved. The difference matters here: a missing key shows as On, a saved 0 as Off.
    EXPECT_EQ(w.prefs.findInt(keys::ghostCar), 0);
    w.engine.frame();
    EXPECT_TRUE(w.shown(off));
    EXPECT_FALSE(w.shown(on));
    w.tap(paths::kGhostCarButton);
    EXPECT_EQ(w.prefs.findInt(keys::ghostCar), 1);
    w.engine.frame();
    EXPECT_TRUE(w.shown(on));
    // Any other number saved there shows the ghost too; the switch then hides it.
    w.prefs.setInt(keys::ghostCar, 5);
    w.engine.frame();
    EXPECT_TRUE(w.shown(on));
    w.tap(paths::kGhostCarButton);
    EXPECT_EQ(w.prefs.findInt(keys::ghostCar), 0);
    EXPECT_TRUE(w.clips(sounds).empty()) << "silent, as the other switches";
    // The neighbouring switches' keys must still read 0, which shows that this switch writes to
    // its own key alone.
    EXPECT_EQ(w.prefs.getInt(keys::sound), 0);
    EXPECT_EQ(w.prefs.getInt(keys::vibration), 0);
}

TEST_F(MainMenuTest, TheSettingsControlsSitInsideTheirPanelApartAndEachTakesItsTouch) {
    w.tap(paths::kSettingsButton);
    const sc::ScreenRect panel = sc::screenRect(w.obj(paths::kSettings));
    std::vector<std::pair<std::string, sc::ScreenRect>> controls;
    for (const char* path : {paths::kSoundButton, paths::kVibrationButton, paths::kGhostCarButton, paths::kSettingsCloseButton,
                             paths::kSettingsOptionsButton})
        controls.emplace_back(path, sc::screenRect(w.obj(path)));
    const sc::ScreenRect title = sc::screenRect(w.obj(std::string(paths::kSettings) + "/Title"));
    // Each control must lie within the panel's four edges, stay clear of the title and of the
    // other controls, and be the button found by a touch at its centre.
    for (size_t i = 0; i < controls.size(); ++i) {
        const auto& [path, r] = controls[i];
        EXPECT_GE(r.x, panel.x) << path;
        EXPECT_GE(r.y, panel.y) << path;
        EXPECT_LE(r.x + r.width, panel.x + panel.width) << path;
        EXPECT_LE(r.y + r.height, panel.y + panel.height) << path;
        EXPECT_FALSE(r.intersect(title)) << path << " covers the title";
        // Starting at i + 1 compares each pair once and never a control with itself; the five
        // controls give ten pairs.
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(r.intersect(controls[j].second)) << path << " overlaps " << controls[j].first;
        EXPECT_EQ(sc::buttonAt(w.engine, r.x + r.width / 2, r.y + r.height / 2), &w.comp<sc::Button>(path)) << path;
    }
    // Over the menu, clear of its title; a control of the menu behind is either wholly
    // hidden by the panel or wholly clear of it, never cut in two.
    EXPECT_FALSE(panel.intersect(sc::screenRect(w.obj(std::string(paths::kMainMenu) + "/Title"))));
    for (sc::Button* b : w.engine.findAll<sc::Button>()) {
        bool inPanel = false;
        // Climbs from the button to the root, and the flag stays true once the settings panel has
        // been met. Buttons of the panel itself are thereby left out of the check for cut
        // controls.
        for (const sc::Object* o = &b->object(); o; o = o->parent()) inPanel |= o == &w.obj(paths::kSettings);
        const sc::ScreenRect r = sc::screenRect(b->object());
        const auto common = panel.intersect(r);
        if (!inPanel && common) {
            // The shared area is as large as the button only when the panel covers it completely.
            // A button 100 wide with 50 under the panel's edge gives a common width of 50, and
            // fails.
            EXPECT_TRUE(common->width == r.width && common->height == r.height) << b->object().path() << " is cut by the panel";
        }
    }
}

TEST_F(MainMenuTest, SettingsPanelClicksAndHoldsTheMenuBehindIt) {
    size_t sounds = w.soundMark();
    w.tap(paths::kSettingsButton);
    EXPECT_TRUE(w.shown(paths::kSettings));
    // whyNotClickable gives the reason a press would be refused, and an empty string when the
    // button can be pressed. Play must be refused while the panel is up and free again once it
    // closes.
    EXPECT_FALSE(w.comp<sc::Button>(paths::kPlayButton).whyNotClickable().empty());
    w.tap(paths::kSettingsCloseButton);
    EXPECT_FALSE(w.shown(paths::kSettings));
    EXPECT_TRUE(w.comp<sc::Button>(paths::kPlayButton).whyNotClickable().empty());
    // One click for opening the panel and one for closing it.
    EXPECT_EQ(w.played("sfx/click", sounds), 2);
}

// The prompt comes on a draw of 3 from 1..6 at each activation, while "RateUs" is not 1.
TEST_F(MainMenuTest, RatePromptShowsOnAboutOneActivationInSixUntilRated) {
    // The value 2 is among the cases to show that only 1 silences the prompt, not just any number
    // other than zero.
    struct Case {
        int rateUs;
        bool prompts;
    } cases[] = {{0, true}, {2, true}, {1, false}};
    for (const Case& c : cases) {
        w.prefs.setInt(keys::rateUs, c.rateUs);
        int prompts = 0;
        const int activations = 600;
        for (int i = 0; i < activations; ++i) {
            // The prompt is hidden first, otherwise one left open by an earlier round would be
            // counted again. The menu then goes off and on, since the draw is made on activation.
            w.obj(paths::kRateUsPanel).setActive(false);
            w.obj(paths::kMainMenu).setActive(false);
            w.obj(paths::kMainMenu).setActive(true);
            prompts += w.activeSelf(paths::kRateUsPanel);
        }
        if (c.prompts) {
            // With 600 activations about 100 prompts are expected. The limits are 600 / 6 / 2 = 50
            // and 600 / 6 * 2 = 200, more than five standard deviations away (one is about 9), so
            // a fair draw practically never fails here.
            EXPECT_GT(prompts, activations / 6 / 2) << c.rateUs;
            EXPECT_LT(prompts, activations / 6 * 2) << c.rateUs;
        } else {
            EXPECT_EQ(prompts, 0);
        }
    }
}

TEST_F(MainMenuTest, RatingOpensTheStorePageAndNeverPromptsAgain) {
    w.obj(paths::kRateUsPanel).setActive(true);
    size_t sounds = w.soundMark();
    w.tap(paths::kRateUsRateButton);
    EXPECT_EQ(w.played("sfx/click", sounds), 1);
    ASSERT_FALSE(w.engine.device().openedUrls().empty());
    EXPECT_EQ(w.engine.device().openedUrls().back(), w.settings.rateUsUrl);
    // This saved 1 is what stops later prompts; the test of the activations above covers that half
    // of the promise.
    EXPECT_EQ(w.prefs.getInt(keys::rateUs), 1);
    EXPECT_FALSE(w.shown(paths::kRateUsPanel));
}

TEST_F(MainMenuTest, HoldingTheBackKeyRepeatsTheExitDialogueAndItsClick) {
    size_t sounds = w.soundMark();
    w.engine.input().press(sc::key::Escape);
    w.engine.runFrames(3);
    // Escape acts on each frame it is held, not just on the first: three frames give three clicks.
    // After the release, three more frames add none.
    EXPECT_EQ(w.played("sfx/click", sounds), 3);
    EXPECT_TRUE(w.shown(paths::kExitDialogue));
    w.engine.input().release(sc::key::Escape);
    w.engine.runFrames(3);
    EXPECT_EQ(w.played("sfx/click", sounds), 3);

    sounds = w.soundMark();
    w.tap(paths::kExitNoButton);
    EXPECT_FALSE(w.shown(paths::kExitDialogue));
    // No closes the dialogue silently, unlike Yes, which clicks.
    EXPECT_TRUE(w.clips(sounds).empty());
    EXPECT_FALSE(w.engine.device().quitRequested());
}

TEST_F(MainMenuTest, ExitButtonAndYesQuitTheApp) {
    w.tap(paths::kExitButton);
    EXPECT_TRUE(w.shown(paths::kExitDialogue));
    size_t sounds = w.soundMark();
    w.tap(paths::kExitYesButton);
    EXPECT_EQ(w.played("sfx/click", sounds), 1);
    EXPECT_TRUE(w.engine.device().quitRequested());
}

TEST_F(MainMenuTest, TheMenuRunsAtNormalSpeedWhateverTheLevelLeftBehind) {
    // A level may be left while paused or slowed down. Both a stopped clock (0) and a slow one
    // (0.3) must be back at 1 once the menu has loaded.
    for (float left : {0.0f, 0.3f}) {
        w.engine.time().setTimeScale(left);
        w.reloadMenu();
        EXPECT_EQ(w.engine.time().timeScale(), 1.0f) << left;
    }
}

TEST_F(MainMenuTest, PlayShowsAnInterstitialAndSwitchesToTheCarScreenAfterTheWait) {
    auto& bar = w.comp<sc::Slider>(paths::kLoadingBar);
    // Set before the listener is attached, so the 40 itself is not recorded and the first entry in
    // seen is the first step made by the loading.
    bar.setValue(40);
    std::vector<float> seen;
    bar.onValueChanged.push_back([&](float v) { seen.push_back(v); });
    size_t sounds = w.soundMark();
    w.tap(paths::kPlayButton);
    EXPECT_TRUE(w.advertShowing(sc::AdSimKind::Interstitial));
    EXPECT_TRUE(w.shown(paths::kLoadingPanel));
    EXPECT_EQ(w.clips(sounds), (std::vector<std::string>{"sfx/go", "sfx/loading"}));

    // Stops 0.05 seconds short of the configured wait, where the menu must still be up. The next
    // 0.1 seconds end 0.05 past it, where the car screen must have taken over, so the switch is
    // pinned to a narrow window.
    w.seconds(w.settings.mainMenuTimeToLoad - 0.05);
    EXPECT_TRUE(w.shown(paths::kMainMenu));
    EXPECT_FALSE(w.shown(paths::kCarSelection));
    w.seconds(0.1);
    EXPECT_FALSE(w.shown(paths::kMainMenu));
    EXPECT_FALSE(w.shown(paths::kLoadingPanel));
    EXPECT_TRUE(w.shown(paths::kCarSelection));
    // Not reset first: the bar climbs from where it was, in whole steps, to its maximum.
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(seen.front(), 40.0f);
    EXPECT_EQ(seen.back(), 100.0f);
    // Each recorded value must be greater than the one before, so the bar neither falls back nor
    // reports the same value twice.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}

TEST_F(MainMenuTest, PrivacyLinkGoesThroughTheAdvertisingManager) {
    w.tap(paths::kPrivacyButton);
    ASSERT_FALSE(w.engine.device().openedUrls().empty());
    // The address comes from the advertising settings, whereas the rating page comes from the
    // game's own settings.
    EXPECT_EQ(w.engine.device().openedUrls().back(), w.adSettings.privacyPolicyLink);
}

TEST_F(MainMenuTest, AddressesThatAreNotWebPagesAreRefused) {
    // Calls the script directly, as no control of the menu carries such an address. The refusal
    // must open nothing and leave a line in the log naming the address.
    menu().OpenURL("file:///etc/passwd");
    EXPECT_TRUE(w.engine.device().openedUrls().empty());
    EXPECT_TRUE(w.engine.log().contains("Refused to open 'file:///etc/passwd'"));
}

TEST_F(MainMenuTest, TheTimedLevelControlLeadsToTheHub) {
    EXPECT_TRUE(w.settings.homeSceneButton);
    ASSERT_TRUE(w.shown(paths::kHomeButton));
    EXPECT_TRUE(w.engine.find(paths::kHomeButton)->get<sc::Button>()->click());
    // The press only has to be accepted at the click; the change of scene is looked for after the
    // next frame.
    w.engine.frame();
    EXPECT_EQ(w.engine.scenes().activeName(), "Home");
}

}  // namespace

namespace {

// Where an element sits on the screen: the sum of its and its parents' offsets (all the
// menu's rectangles are anchored at their parent's top-left corner).
sc::UiRect onScreen(const sc::Object& o) {
    // Works on a copy, so the object's own rectangle stays as it was. The object must have a
    // rectangle, which callers check first. A button at (10, 20) in a panel at (100, 50) comes out
    // at (110, 70); the width and height are unchanged.
    sc::UiRect r = *o.rect;
    for (const sc::Object* p = o.parent(); p; p = p->parent())
        if (p->rect) r.x += p->rect->x, r.y += p->rect->y;
    return r;
}

// Starts at the parent, so the scrolling container itself does not count as being inside. The
// match is by name alone, at any depth above the object.
bool insideScrollContent(const sc::Object& o) {
    for (const sc::Object* p = o.parent(); p; p = p->parent())
        if (p->name() == "Content") return true;
    return false;
}

// Adds the object before its children, depth first, whether or not it is active, so panels that
// are closed at the start are included if their parent lists them.
void collect(sc::Object& o, std::vector<sc::Object*>& out) {
    out.push_back(&o);
    for (sc::Object* c : o.children()) collect(*c, out);
}

TEST_F(MainMenuTest, EveryControlIsLaidOutOnTheScreen) {
    std::vector<sc::Object*> all;
    collect(w.obj(paths::kCanvas), all);
    int buttons = 0;
    for (sc::Object* o : all) {
        const bool ui = o->get<sc::Button>() || o->get<sc::Text>() || o->get<sc::Slider>() || o->get<sc::Image>();
        if (!ui) continue;
        // Must be an ASSERT: the next lines read through the rectangle, and without one the test
        // has to end here.
        ASSERT_TRUE(o->rect.has_value()) << o->path();
        EXPECT_GT(o->rect->width, 0) << o->path();
        EXPECT_GT(o->rect->height, 0) << o->path();
        // Texts, sliders and pictures are only checked for a size. Buttons in scrolling content
        // are let off as well, since they may properly lie beyond the screen's edge until scrolled
        // to.
        if (!o->get<sc::Button>() || insideScrollContent(*o)) continue;
        ++buttons;
        sc::UiRect r = onScreen(*o);
        EXPECT_GE(r.x, 0) << o->path();
        EXPECT_GE(r.y, 0) << o->path();
        EXPECT_LE(r.x + r.width, 1280) << o->path();
        EXPECT_LE(r.y + r.height, 720) << o->path();
        EXPECT_FALSE(o->get<sc::Button>()->listeners().empty()) << o->path() << " does nothing";
    }
    // Guards against an empty success: if the walk found few or no buttons, the checks in the loop
    // would pass without having tested much.
    EXPECT_GT(buttons, 30);
}

TEST_F(MainMenuTest, TheStandHoldsADisplayModelOfEveryCarInItsColour) {
    sc::Object& cars = w.obj(game::menu_paths::kStandCars);
    // The loop uses one index for both the stand's children and the roster, so the counts have to
    // agree before it runs. It also fixes the order: model i shows car i.
    ASSERT_EQ(cars.childCount(), w.roster.cars.size());
    for (size_t i = 0; i < w.roster.cars.size(); ++i) {
        sc::Object* body = cars.child(i);
        sc::Object* paint = body->find("Body");
        ASSERT_TRUE(paint && paint->visual.has_value());
        EXPECT_EQ(paint->visual->color, w.roster.cars[i].color);
        EXPECT_EQ(body->childCount(), 5u);  // the body and four wheels
        for (const char* piece : {"Body/Cabin", "Body/FrontBumper", "Body/HeadlightLeft", "Body/TaillightRight"})
            EXPECT_NE(body->find(piece), nullptr) << piece;
        // Only the first car's model is switched on when the menu opens.
        EXPECT_EQ(body->activeSelf(), i == 0);
    }
}

TEST_F(MainMenuTest, DialoguesCarryTheRectangleAdvert) {
    size_t before = w.sim->requestsOf(sc::AdSimKind::Rectangle).size();
    w.tap(paths::kExitButton);
    EXPECT_EQ(w.sim->requestsOf(sc::AdSimKind::Rectangle).size(), before + 1);
    w.tap(paths::kExitNoButton);
    // Closing the dialogue must also take its advert off the screen; this is looked at 30 frames
    // later.
    w.engine.runFrames(30);
    for (auto& v : w.sim->views()) {
        if (v.kind == sc::AdSimKind::Rectangle) {
            EXPECT_FALSE(v.visible());
        }
    }
}

}  // namespace

namespace {

// Every dialogue of the menu is modal: with it up, only its own buttons act.
TEST_F(MainMenuTest, EveryMenuDialogueHoldsTheMenuBehindIt) {
    const char* behind[] = {paths::kPlayButton, paths::kSettingsButton, paths::kRateButton, paths::kPrivacyButton,
                            paths::kExitButton};
    const char* dialogues[][2] = {{paths::kExitDialogue, paths::kExitNoButton},
                                  {paths::kRateUsPanel, paths::kRateUsLaterButton},
                                  {paths::kSettings, paths::kSettingsCloseButton}};
    for (const auto& [dialogue, close] : dialogues) {
        // Switched on directly, not through the menu's own buttons, so the blocking is shown to
        // come from the dialogue being up and not from the way it was opened.
        w.obj(dialogue).setActive(true);
        for (const char* path : behind) {
            const std::string why = w.comp<sc::Button>(path).whyNotClickable();
            // The reason has to name this very dialogue, so a button that is refused for some
            // other cause does not pass.
            EXPECT_NE(why.find(std::string("under the modal dialogue '") + dialogue + "'"), std::string::npos)
                << path << ": " << why;
        }
        EXPECT_FALSE(w.comp<sc::Button>(paths::kPlayButton).click());
        EXPECT_TRUE(w.shown(paths::kMainMenu)) << "Play did not start the car screen behind " << dialogue;
        w.tap(close);
        EXPECT_TRUE(w.comp<sc::Button>(paths::kPlayButton).whyNotClickable().empty()) << dialogue;
    }
    // Leaving the menu by code (not by a control) leaves no dialogue behind.
    w.obj(paths::kExitDialogue).setActive(true);
    w.obj(paths::kMainMenu).setActive(false);
    // Reads the dialogue's own switch, not whether it can be seen. A dialogue that was merely
    // hidden along with the menu would come back with it, and fails here.
    EXPECT_FALSE(w.activeSelf(paths::kExitDialogue));
}

TEST_F(MainMenuTest, TheCarStandTurnsSlowly) {
    sc::Object* cars = w.engine.find("CarStand/Cars");
    ASSERT_NE(cars, nullptr);
    const float before = cars->localEulerAngles().y;
    w.engine.advance(1.0);
    float turned = cars->localEulerAngles().y - before;
    // The angle may pass the full circle during the second: from 355 to 7 the difference is -348,
    // and adding 360 gives the 12 degrees really turned.
    if (turned < 0) turned += 360;
    EXPECT_NEAR(turned, 12, 0.5) << "degrees in one second";
}

}  // namespace

namespace {

// Once the player has rated, the menu's Rate button stays pressed out and the prompt does
// not stay up, even when something shows it.
TEST_F(MainMenuTest, ARatingSwitchesOffTheRateButtonAndKeepsThePromptAway) {
    w.prefs.setInt(keys::rateUs, 2);
    w.engine.runFrames(2);
    EXPECT_EQ(w.comp<sc::Button>(paths::kRateButton).whyNotClickable(), "") << "2 is not a rating";
    w.tap(paths::kRateButton);
    EXPECT_EQ(w.prefs.getInt(keys::rateUs), 1);
    w.engine.runFrames(1);
    EXPECT_NE(w.comp<sc::Button>(paths::kRateButton).whyNotClickable().find("not interactable"), std::string::npos);
    // Clearing the saved rating does not bring the button back: once switched off it stays so for
    // as long as this menu lives, here checked over two frames.
    w.prefs.setInt(keys::rateUs, 0);
    w.engine.runFrames(2);
    EXPECT_FALSE(w.comp<sc::Button>(paths::kRateButton).interactable) << "it never comes back by itself";

    w.prefs.setInt(keys::rateUs, 1);
    // Shows the prompt by hand although the rating is saved; one frame is enough for it to be
    // taken down again.
    w.obj(paths::kRateUsPanel).setActive(true);
    w.engine.runFrames(1);
    EXPECT_FALSE(w.shown(paths::kRateUsPanel));
}

}  // namespace

namespace {

// The developer panel: Left Shift + D opens and closes it; each demo advert button does
// what the advertising manager operation it names does.
TEST_F(MainMenuTest, TheDeveloperPanelOpensWithItsKeysAndDrivesTheAdverts) {
    const std::string panel = "Canvas/DebugPanel";
    // Shift goes down a frame before D, so it is already held when D is pressed. The last frame,
    // with both keys up, lets the next call count as a new press.
    auto toggle = [&] {
        w.engine.input().press(sc::key::LeftShift);
        w.engine.frame();
        w.engine.input().press(sc::key::D);
        w.engine.frame();
        w.engine.input().release(sc::key::D);
        w.engine.input().release(sc::key::LeftShift);
        w.engine.frame();
    };
    EXPECT_FALSE(w.shown(panel));
    w.engine.input().press(sc::key::D);  // D alone does nothing
    w.engine.runFrames(2);
    w.engine.input().release(sc::key::D);
    EXPECT_FALSE(w.shown(panel));
    toggle();
    ASSERT_TRUE(w.shown(panel));
    EXPECT_NE(w.comp<sc::Button>(paths::kPlayButton).whyNotClickable().find("under the modal dialogue 'Canvas/DebugPanel'"),
              std::string::npos);

    w.settleAds();
    struct Case {
        const char* button;
        sc::AdSimKind kind;
        bool shows;  // a full-screen advert comes up; otherwise a new request goes out
    } cases[] = {
        {"RequestBannerButton", sc::AdSimKind::Banner, false},
        {"ShowRectangleButton", sc::AdSimKind::Rectangle, false},
        {"RequestInterstitialButton", sc::AdSimKind::Interstitial, false},
        {"RequestRewardedButton", sc::AdSimKind::Rewarded, false},
        {"ShowInterstitialButton", sc::AdSimKind::Interstitial, true},
        {"ShowRewardedButton", sc::AdSimKind::Rewarded, true},
    };
    for (const Case& c : cases) {
        w.settleAds();
        // Taken after the adverts have settled and just before the tap, so that a request still
        // due from the previous case is less likely to be credited to this button.
        const size_t before = w.sim->requestsOf(c.kind).size();
        w.tap(panel + "/Box/" + c.button);
        w.seconds(0.1);
        if (c.shows) {
            EXPECT_TRUE(w.advertShowing(c.kind)) << c.button;
        } else {
            EXPECT_GT(w.sim->requestsOf(c.kind).size(), before) << c.button;
        }
    }
    w.settleAds();
    w.tap(panel + "/Box/CloseButton");
    EXPECT_FALSE(w.shown(panel));
    toggle();
    EXPECT_TRUE(w.shown(panel));
    toggle();
    EXPECT_FALSE(w.shown(panel));

    // A run started with --developer shows it as the scene starts.
    game::DeveloperScreen::openAtStart = true;
    w.reloadMenu();
    EXPECT_TRUE(w.shown(panel));
    // The flag is static and outlives this test, so it would open the panel in later tests of the
    // same run. The EXPECT above does not end the test when it fails, so this reset is still
    // reached.
    game::DeveloperScreen::openAtStart = false;
}

}  // namespace
