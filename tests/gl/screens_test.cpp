// Pictures of every screen of the game as a player sees it in the window, written into the
// build tree (screens/NAME.png, and half-size copies in screens/small/ for the docs), each
// checked for what must be there: a panel's colour where its rectangle is, text present.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <SDL.h>

#include "app/game_fixture.hpp"
#include "replay/run_file.hpp"

#include "replay_controls.hpp"
#include "replay_viewer.hpp"
#include "backends/adsim/ad_sim.hpp"
#include "backends/gl/ui_layer.hpp"
#include "backends/gl/world_renderer.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "editor/editor_session.hpp"
#include "editor/level_workshop.hpp"
#include "frontend/help_screen.hpp"
#include "gl/gl_context.hpp"
#include "timed/game_manager_script.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"
#include "prefs/temp_dir.hpp"
#include "replay/ghost_track.hpp"
#include "replay/ghost_car.hpp"
#include "scenes/home_scene.hpp"
#include "scenes/timed_scene.hpp"
#include "scenes/arena_scene.hpp"
#include "stunts/level_board.hpp"
#include "stunts/medal_book.hpp"
#include "stunts/personal_bests.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::GlContext;
using Image = GlContext::Image;
using sc::test::halfSize;

const fs::path kContent = STUNTCAR_DATA_DIR;
const fs::path kOut = fs::path(STUNTCAR_BINARY_DIR) / "screens";

// The sum of the differences over red, green and blue: 0 for the same colour, 765 between black
// and white. The thresholds in the tests are on this scale.
int distance(std::array<int, 3> a, std::array<int, 3> b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}
std::array<int, 3> rgb(sc::Color c) {
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}

// The frame for the picture tests: start takes over a game and builds the two renderers for it,
// run plays it on, press taps a button, and picture draws the present moment and saves it without
// moving the game forward. The expect helpers then compare the image with the live objects, so
// they belong before the next run or press.
class Screens : public ::testing::Test {
protected:
    // The order of these members matters. The GL context is made current before anything that
    // draws exists, and as members are destroyed in reverse, the renderers go before the game
    // whose engine the interface layer was built on.
    GlContext& gl = GlContext::shared();
    std::unique_ptr<sc::test::GameFixture> game;
    std::unique_ptr<sc::gl::UiLayer> ui;
    std::unique_ptr<sc::gl::WorldRenderer> world;

    static void SetUpTestSuite() {
        fs::create_directories(kOut / "small");
        stbi_write_png_compression_level = 9;  // the small copies go into the repository
    }

    sc::Engine& e() { return game->engine(); }
    void start(std::unique_ptr<sc::test::GameFixture> fixture) {
        // A test may call start again for a second game. The old layer was built on the old
        // engine, so it goes before that game is replaced.
        ui.reset();
        game = std::move(fixture);
        // The pictures show the adverts of each screen: none held back by the network's cap.
        game->host->adSim().config().interstitialCapSeconds = game->host->adSim().config().quietStartSeconds = 0;
        ui = std::make_unique<sc::gl::UiLayer>(e(), kContent);
        world = std::make_unique<sc::gl::WorldRenderer>(sc::gl::RendererOptions{sc::gl::Quality::Medium});
    }
    // The window's loop at 60 frames a second: the game stands still while an advert is up.
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.1 s is 6 frames, and 1 / 60.0 is exactly one
        // even if the product comes out a little under 1.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            if (!ui->blocksGame()) {
                e().frame(1 / 60.0f);
                world->observe(e());
            }
            // The interface is updated on held frames as well; just the game and the world's view
            // of it stand still.
            ui->update(1 / 60.0f);
        }
    }
    // Throws instead of returning null, so a wrong path ends the test with the path in its
    // message. Inactive objects are found too, which the checks for closed panels rely on.
    sc::Object& object(const std::string& path) {
        sc::Object* o = e().find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // An ASSERT in here leaves this helper alone and not the test that called it: a missing button
    // is reported, and the test goes on to its next line.
    void press(const std::string& path, double thenSeconds = 0.5) {
        sc::Button* b = object(path).get<sc::Button>();
        ASSERT_NE(b, nullptr) << path;
        // A player's tap at the middle of what they see of the button.
        auto r = sc::visibleRect(b->object());
        ASSERT_TRUE(r) << path << " is not on screen";
        ui->pointerDown(r->x + r->width / 2, r->y + r->height / 2);
        ui->pointerUp(r->x + r->width / 2, r->y + r->height / 2);
        run(thenSeconds);
    }

    Image picture(const std::string& name) {
        // The target is made anew and cleared for each picture. The world is drawn first and the
        // interface over it; the other way round the world would cover the panels.
        gl.target(1280, 720);
        world->draw(e(), 1280, 720);
        ui->draw(1280, 720);
        Image img = gl.read();
        EXPECT_TRUE(img.writePng(kOut / (name + ".png")));
        EXPECT_TRUE(halfSize(img).writePng(kOut / "small" / (name + ".png")));
        return img;
    }

    // The colour of an opaque image is where its rectangle is (at its left edge, clear of its text).
    void expectPanel(const Image& img, const std::string& path) {
        sc::Object& o = object(path);
        ASSERT_TRUE(o.activeInHierarchy()) << path;
        const sc::Image* image = o.get<sc::Image>();
        ASSERT_NE(image, nullptr) << path;
        auto r = sc::visibleRect(o);
        ASSERT_TRUE(r) << path;
        // Ten pixels in from the left edge at half height. The allowance of 40 is small on a scale
        // of 765, yet leaves room for blending and rounding.
        const auto seen = img.at(int(r->x + 10), int(r->y + r->height / 2));
        EXPECT_LT(distance(seen, rgb(image->color)), 40) << path << " seen as " << seen[0] << "," << seen[1] << "," << seen[2];
    }
    // Pixels of a label's colour inside its rectangle: the text is drawn.
    void expectText(const Image& img, const std::string& path, int atLeast = 60) {
        sc::Object& o = object(path);
        ASSERT_TRUE(o.activeInHierarchy()) << path;
        const sc::Text* text = o.get<sc::Text>();
        ASSERT_NE(text, nullptr) << path;
        auto r = sc::visibleRect(o);
        ASSERT_TRUE(r) << path;
        // Counts the pixels close to the label's own colour. Smoothed edges of the letters blend
        // with what is behind them and may not count, so small labels are checked with a lower
        // minimum, 20 or 10 in place of 60.
        int ink = 0;
        for (int y = int(r->y); y < int(r->y + r->height); ++y)
            for (int x = int(r->x); x < int(r->x + r->width); ++x)
                if (distance(img.at(x, y), rgb(text->color)) < 60) ++ink;
        EXPECT_GE(ink, atLeast) << path << " '" << text->text << "'";
    }
};

std::unique_ptr<sc::test::GameFixture> menu(std::function<void(sc::MemoryPrefs&)> prefs = {}) {
    auto f = std::make_unique<sc::test::GameFixture>("MainMenu");
    // Consent and saved values go in before the host starts, so the game finds them there from its
    // first scene on. The game returned is already running.
    f->consentGiven();
    if (prefs) prefs(f->prefs);
    f->host->start();
    return f;
}

// The one test here that starts a new game without any consent given, so the dialogue is the first
// thing on the screen. Accepting it must lead to the splash scene within a second and a half.
TEST_F(Screens, ConsentThenSplash) {
    start(std::make_unique<sc::test::GameFixture>());
    game->host->start();
    run(1.0);
    auto img = picture("consent");
    expectPanel(img, "ConsentCanvas/ConsentDialog/AcceptButton");
    expectText(img, "ConsentCanvas/ConsentDialog/Title");
    expectText(img, "ConsentCanvas/ConsentDialog/AcceptButton/Label");

    press("ConsentCanvas/ConsentDialog/AcceptButton", 1.5);
    ASSERT_EQ(e().scenes().activeName(), "Splash");
    img = picture("splash");
    expectText(img, "Canvas/SplashPanel/Logo");
}

TEST_F(Screens, MainMenuSettingsAndExit) {
    start(menu());
    run(1.5);
    auto img = picture("menu");
    expectPanel(img, "Canvas/MainMenuPanel/PlayButton");
    expectText(img, "Canvas/MainMenuPanel/MyLevelsButton/Label");
    expectText(img, "Canvas/MainMenuPanel/Title");
    expectText(img, "Canvas/MainMenuPanel/PlayButton/Label");

    press("Canvas/MainMenuPanel/SettingsButton");
    img = picture("settings");
    expectPanel(img, "Canvas/MainMenuPanel/SettingsPanel/CloseButton");
    expectText(img, "Canvas/MainMenuPanel/SettingsPanel/Title");
    // Closed again before the next step, so that the exit dialogue is pictured over the plain
    // menu.
    press("Canvas/MainMenuPanel/SettingsPanel/CloseButton");

    press("Canvas/MainMenuPanel/ExitButton");
    img = picture("exit");
    expectPanel(img, "Canvas/MainMenuPanel/ExitDialogue/YesButton");
    expectText(img, "Canvas/MainMenuPanel/ExitDialogue/Message");
}

TEST_F(Screens, OptionsScreenPagesAndTheHelpScreen) {
    start(menu([](sc::MemoryPrefs& prefs) { prefs.setInt(game::keys::rateUs, 1); }));
    run(1.5);
    press("Canvas/MainMenuPanel/SettingsButton");
    press("Canvas/MainMenuPanel/SettingsPanel/OptionsButton");
    auto img = picture("options_graphics");
    expectText(img, "Canvas/MainMenuPanel/OptionsPanel/Title");
    expectPanel(img, "Canvas/MainMenuPanel/OptionsPanel/Tabs/Graphics");
    expectText(img, "Canvas/MainMenuPanel/OptionsPanel/Pages/Graphics/Quality/Note", 20);
    press("Canvas/MainMenuPanel/OptionsPanel/Tabs/Sound");
    press("Canvas/MainMenuPanel/OptionsPanel/Pages/Sound/Music/Less");
    press("Canvas/MainMenuPanel/OptionsPanel/Pages/Sound/Music/Less");
    img = picture("options_sound");
    expectText(img, "Canvas/MainMenuPanel/OptionsPanel/Pages/Sound/Master/Label");
    expectText(img, "Canvas/MainMenuPanel/OptionsPanel/Message", 20);
    press("Canvas/MainMenuPanel/OptionsPanel/Tabs/Keys");
    press("Canvas/MainMenuPanel/OptionsPanel/Pages/Keys/Viewport/Content/Brake/Key1");
    // Brake's row is waiting for a key at this point. W is one of Throttle's default keys, so
    // taking it makes the two actions swap, and the message line must have something to say. The
    // key stays down for six frames so that the screen sees it before it is released.
    e().input().press(sc::key::W);
    run(0.1);
    e().input().release(sc::key::W);
    img = picture("options_keys");
    expectText(img, "Canvas/MainMenuPanel/OptionsPanel/Message", 20);
    expectPanel(img, "Canvas/MainMenuPanel/OptionsPanel/Pages/Keys/Viewport/Content/Throttle/Key1");
    press("Canvas/MainMenuPanel/OptionsPanel/Tabs/Access");
    img = picture("options_access");
    expectText(img, "Canvas/MainMenuPanel/OptionsPanel/Pages/Access/UiScale/Label");
    // The scale set on this page applies to it at once.
    e().presentation.uiScale = 1.5f;
    // The page is changed at the larger scale, so this tap also checks that a grown tab is still
    // found where it is drawn.
    press("Canvas/MainMenuPanel/OptionsPanel/Tabs/Graphics");
    img = picture("options_scale150");
    expectText(img, "Canvas/MainMenuPanel/OptionsPanel/Pages/Graphics/Quality/Label");
    e().presentation.uiScale = 1;
    press("Canvas/MainMenuPanel/OptionsPanel/Tabs/Access");

    e().input().setPadLayout(sc::PadLayout::PlayStation);
    // The help screen stands at the top of the scene, not under the menu's canvas. Closing it
    // uncovers the options page as it was, and the taps after that leave the pages in the reverse
    // of the order they were opened in.
    game::showHelp(e());
    run(0.2);
    img = picture("help");
    expectText(img, "HelpScreen/Box/Title");
    expectText(img, "HelpScreen/Box/Rows/Throttle/Keys");
    press("HelpScreen/Box/CloseButton");
    press("Canvas/MainMenuPanel/OptionsPanel/BackButton");
    press("Canvas/MainMenuPanel/SettingsPanel/CloseButton");

    // High-contrast text: a label straight over the world gets a dark plate behind it.
    e().presentation.highContrast = true;
    // No frame is run between setting the switch and the picture: the drawing reads it directly.
    img = picture("menu_high_contrast");
    {
        auto r = sc::visibleRect(object("Canvas/MainMenuPanel/Title"));
        ASSERT_TRUE(r);
        // Three pixels in from the corner, where the plate shows without letters over it. The
        // three channels together must stay under 120 of 765.
        const auto corner = img.at(int(r->x + 3), int(r->y + 3));
        EXPECT_LT(corner[0] + corner[1] + corner[2], 120) << "a dark plate behind the title";
    }
    e().presentation.highContrast = false;

    // The interface at 150 %, every button grown where a touch finds it.
    e().presentation.uiScale = 1.5f;
    img = picture("menu_scale150");
    expectPanel(img, "Canvas/MainMenuPanel/PlayButton");
    expectText(img, "Canvas/MainMenuPanel/PlayButton/Label");
    e().presentation.uiScale = 1;
}

TEST_F(Screens, DailyRewardAndItsClaimPopUp) {
    // The starting sum is chosen so that the first day's 100 gold gives 1234567, a figure with a
    // different digit in each place, which shows both the amount added and how a long number fits
    // the wallet.
    start(menu([](sc::MemoryPrefs& p) { p.setInt(game::keys::totalEarning, 1234467); }));
    run(1.5);
    const std::string screen = "Canvas/MainMenuPanel/DailyRewardPanel";
    press("Canvas/MainMenuPanel/DailyRewardButton");
    auto img = picture("daily_reward");
    expectText(img, screen + "/Title");
    expectText(img, screen + "/Status");
    expectText(img, screen + "/Wallet/GoldText");
    expectPanel(img, screen + "/RewardsGrid/Day1");
    expectPanel(img, screen + "/RewardsGrid/Day8");
    expectText(img, screen + "/RewardsGrid/Day8/RewardValue");
    expectPanel(img, screen + "/ClaimButton");

    press(screen + "/ClaimButton");
    img = picture("daily_reward_claimed");
    expectText(img, screen + "/ClaimRewardPopup/Box/Message");
    expectPanel(img, screen + "/ClaimRewardPopup/Box/CloseButton");
    EXPECT_EQ(object(screen + "/ClaimRewardPopup/Box/Message").get<sc::Text>()->text, "Got 100 Gold");
    // Read from the saved values and not from the label, so the gold is known to be stored at the
    // claim and not just shown.
    EXPECT_EQ(game->prefs.getInt(game::keys::totalEarning), 1234567);
    press(screen + "/ClaimRewardPopup/Box/CloseButton");
    EXPECT_FALSE(object(screen + "/ClaimRewardPopup").activeInHierarchy());
    press(screen + "/CloseButton");
    EXPECT_FALSE(object(screen).activeInHierarchy());
}

TEST_F(Screens, CarShopBuyDialogueAndLevelSelection) {
    // Level 12 as the furthest open one lies well down the list, so the list has to scroll for it
    // to be seen.
    start(menu([](sc::MemoryPrefs& p) { p.setInt(game::keys::unlockedLevel(1), 12); }));
    run(1.5);
    press("Canvas/MainMenuPanel/PlayButton", 4);
    auto img = picture("car_shop_owned");
    expectPanel(img, "Canvas/CarSelectionPanel/NextButton");
    expectText(img, "Canvas/CarSelectionPanel/CarName");

    press("Canvas/CarSelectionPanel/RightArrow", 2);
    img = picture("car_shop_locked");
    expectPanel(img, "Canvas/CarSelectionPanel/BuyControls/BuyButton");
    expectText(img, "Canvas/CarSelectionPanel/Price/Cash");
    EXPECT_TRUE(object("Canvas/CarSelectionPanel/LockedImage").activeInHierarchy());

    press("Canvas/CarSelectionPanel/BuyControls/BuyButton");
    img = picture("buy_dialogue");
    expectPanel(img, "Canvas/CarSelectionPanel/UnlockPanel/YesButton");
    expectText(img, "Canvas/CarSelectionPanel/UnlockPanel/Message");
    // The purchase is refused, and the left arrow goes back to the car already owned, whose Next
    // button leads on to the levels.
    press("Canvas/CarSelectionPanel/UnlockPanel/NoButton");

    press("Canvas/CarSelectionPanel/LeftArrow", 2);
    press("Canvas/CarSelectionPanel/NextButton", 4);
    img = picture("level_selection");
    const std::string level12 = "Canvas/LevelSelectionPanel/LevelScroll/Viewport/Content/Level12";
    // A row outside the scrolled window has no visible rectangle, so having one is the proof that
    // the list moved.
    ASSERT_TRUE(sc::visibleRect(object(level12))) << "scrolled to the furthest open level";
    expectPanel(img, level12);
    expectText(img, level12 + "/Number");
    expectText(img, "Canvas/LevelSelectionPanel/Title");

    // An interstitial from the network over the screen (the menu runs here without the boot
    // scene's advertising manager, so the network is asked directly).
    std::shared_ptr<sc::InterstitialAd> ad;
    // The advert arrives through the callback while later frames run, not at once. That is why the
    // second of play comes before the check, and why ad is declared outside the callback, which
    // writes to it by reference.
    game->host->adSim().loadInterstitial(sc::testAdUnitId(sc::AdFormat::Interstitial), {},
                                         [&](auto loaded, auto) { ad = loaded; });
    run(1.0);
    ASSERT_TRUE(ad);
    ad->show();
    run(2.0);
    ASSERT_TRUE(ui->blocksGame());
    img = picture("interstitial");
    // Index 2 is blue. The point is in the middle of the window's width, a little above half
    // height, where the card is.
    EXPECT_GT(img.at(640, 300)[2], 150) << "the advert's blue card";
}

// A game mode and the name of its picture; the same name also labels the test instance, so no two
// cases may share one.
struct ArenaCase {
    int mode;
    const char* picture;
};

class ArenaScreens : public Screens, public ::testing::WithParamInterface<ArenaCase> {};

TEST_P(ArenaScreens, Hud) {
    const ArenaCase c = GetParam();
    start(std::make_unique<sc::test::ArenaFixture>(c.mode, 1));
    run(1.0);
    // Mode 2 opens with a panel of its own that has to be confirmed before the HUD can be
    // pictured.
    if (c.mode == 2) press("Canvas/VsPanel/OkButton", 1.5);
    run(1.5);
    auto img = picture(c.picture);
    expectPanel(img, "Canvas/HUD/PauseButton");
    expectText(img, "Canvas/HUD/PauseButton/Label", 20);
    expectText(img, "Canvas/ControlPanel/AccelerateButton/Label", 20);
    if (c.mode == 2) expectText(img, "Canvas/HUD/PositionText");
}

// A level's HUD at 150 % with the safe palette: the buttons grown towards the middle from
// their corners, every one still on the screen; the pause panel with its HELP button.
TEST_F(Screens, ALevelAtOneHundredFiftyPercentInTheSafePalette) {
    start(std::make_unique<sc::test::ArenaFixture>(1, 1));
    // Set before the first frame is run, so the HUD is laid out at the larger scale from the
    // beginning.
    e().presentation.uiScale = 1.5f;
    e().presentation.colourSafe = true;
    run(2.5);
    auto img = picture("hud_scale150_safe");
    expectText(img, "Canvas/HUD/PauseButton/Label", 20);
    expectText(img, "Canvas/ControlPanel/AccelerateButton/Label", 20);
    for (const char* path : {"Canvas/HUD/PauseButton", "Canvas/ControlPanel/AccelerateButton", "Canvas/ControlPanel/LeftButton"}) {
        // Uses screenRect, not the visibleRect of the other checks, so the whole rectangle is held
        // against the window's edges and not just the part a player sees.
        const sc::ScreenRect r = sc::screenRect(object(path));
        EXPECT_GE(r.x, 0) << path;
        EXPECT_LE(r.x + r.width, 1280) << path;
        EXPECT_LE(r.y + r.height, 720) << path;
    }
    press("Canvas/HUD/PauseButton");
    img = picture("pause_scale150");
    expectText(img, "Canvas/PausePanel/HelpButton/Label", 20);
    expectText(img, "Canvas/PausePanel/ResumeButton/Label", 20);
    e().presentation = {};
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ArenaScreens,
                         ::testing::Values(ArenaCase{1, "hud_mode1"}, ArenaCase{2, "hud_mode2"}, ArenaCase{3, "hud_mode3"},
                                           ArenaCase{4, "hud_mode4"}, ArenaCase{5, "hud_mode5"}),
                         [](const auto& p) { return std::string(p.param.picture); });

TEST_F(Screens, PauseCompletionSecondChanceAndFailure) {
    start(std::make_unique<sc::test::ArenaFixture>(1, 1));
    run(2.0);
    press("Canvas/HUD/PauseButton");
    auto img = picture("pause");
    expectPanel(img, "Canvas/PausePanel/ResumeButton");
    expectText(img, "Canvas/PausePanel/Box/Title");
    press("Canvas/PausePanel/ResumeButton");

    // Belongs to the game started above. After the second start below the instance is fetched
    // again, because this one goes away with its game.
    auto& gm = *game::GameManager::instance.get();
    gm.Levelcomplete();
    run(1.5);
    img = picture("completion");
    expectPanel(img, "Canvas/LevelCompletePanel/NextButton");
    expectText(img, "Canvas/LevelCompletePanel/Box/Title");
    expectText(img, "Canvas/LevelCompletePanel/Reward");

    // A second game on level 2, since the first one has already been completed and failure needs a
    // level still being played.
    start(std::make_unique<sc::test::ArenaFixture>(1, 2));
    run(2.0);
    game::GameManager::instance.get()->Levelfailed();
    run(1.0);
    img = picture("second_chance");
    expectPanel(img, "Canvas/RewardedPanel/WatchVideoButton");
    expectText(img, "Canvas/RewardedPanel/Box/Title");

    // Turning down the second chance is what brings up the failure panel; the failed level alone
    // stops at the offer.
    press("Canvas/RewardedPanel/NoThanksButton", 1.5);
    img = picture("failure");
    expectPanel(img, "Canvas/LevelFailedPanel/RestartButton");
    expectText(img, "Canvas/LevelFailedPanel/Box/Title");
}

// One run kept for every level: made when the ghost asks, from where the controller put
// the player's car, so the ghost drives off beside it.
class OneGhost : public game::GhostSource {
public:
    // Answers for any run asked about. Without a car there is no place to start from, so it
    // returns null. Otherwise the track is rebuilt from where the car is now and the pointer
    // refers to this object's own copy, which the next call overwrites.
    const game::GhostTrack* bestTrack(const game::RunKey&) override {
        const sc::Object* car = game::GameManager::instance ? game::GameManager::instance.get()->activeCar() : nullptr;
        if (!car) return nullptr;
        const sc::Vec3 right = car->rotation() * sc::Vec3::right(), ahead = car->rotation() * sc::Vec3::forward();
        // The two poses put the ghost 3.2 to the right of the car and let it move 7 ahead with the
        // same heading, so it stays in the chase camera's view.
        const sc::Vec3 from = car->position() + right * 3.2f;
        track_.poses = {{0, from, car->rotation()}, {300, from + ahead * 7, car->rotation()}};
        return &track_;
    }

private:
    game::GhostTrack track_;
};

TEST_F(Screens, ALevelWithTheGhostOfItsBestRun) {
    auto f = std::make_unique<sc::test::GameFixture>("mode1");
    f->prefs.setInt(game::keys::mode, 1);
    f->prefs.setInt(game::keys::levelNo(1), 1);
    f->prefs.setInt(game::keys::selectedVehicle, 1);
    game::Selections::selectedLevelNo = 1;
    // The source is provided before the host starts, so it is in place when the level asks for the
    // best run.
    f->engine().provide<game::GhostSource>(std::make_shared<OneGhost>());
    f->host->start();
    start(std::move(f));
    run(5.5);  // past the opening shots: the chase camera behind the car, the ghost ahead
    sc::Object& ghost = object(game::kGhostCarPath);
    auto img = picture("ghost");
    // The same moment is drawn again with the ghost switched off and no frame run between, so
    // whatever differs between the two images is the ghost.
    ghost.setActive(false);
    gl.target(1280, 720);
    world->draw(e(), 1280, 720);
    ui->draw(1280, 720);
    const Image without = gl.read();
    // The ghost is seen, and seen through: where it stands the picture changed, but the
    // world behind it still shows.
    int changed = 0, seenThrough = 0;
    // Looks at every second pixel in both directions, 640 x 360 samples. A difference over 24
    // counts as changed, which leaves out slight noise; one under 400 counts as seen through, as
    // an opaque car before a contrasting background could differ by more.
    for (int y = 0; y < 720; y += 2)
        for (int x = 0; x < 1280; x += 2) {
            const int d = distance(img.at(x, y), without.at(x, y));
            changed += d > 24;
            seenThrough += d > 24 && d < 400;
        }
    EXPECT_GT(changed, 300) << "the ghost is drawn";
    EXPECT_GT(seenThrough, changed * 9 / 10) << "what is behind the ghost shows through it";
}

TEST_F(Screens, TimedLevelHud) {
    auto f = std::make_unique<sc::test::GameFixture>("GamePlay");
    f->prefs.setInt(game::keys::selectedVehicle, 1);
    f->host->start();
    start(std::move(f));
    run(7.0);  // past the start countdown
    auto img = picture("hud_timed");
    // Takes the first label that is on screen, not empty and nearly opaque, whichever it is, and
    // stops there. The check does not depend on one label's path.
    for (sc::Text* t : e().findAll<sc::Text>())
        if (t->object().rect && !t->text.empty() && sc::visibleRect(t->object()) && t->color.a > 0.9f) {
            expectText(img, t->object().path(), 10);
            break;
        }
    // Paused: the panel's buttons with the sound and vibration switches beside them.
    press(game::timed_paths::kPauseButton);
    while (ui->blocksGame()) game->host->adSim().closeShown();
    // The game stands still while an advert is up, so these frames come after the loop that closes
    // whatever pausing brought on.
    run(0.2);
    img = picture("timed_pause");
    expectPanel(img, game::timed_paths::kResumeButton);
    for (const char* path : {game::timed_paths::kSoundButton, game::timed_paths::kVibrateButton})
        expectText(img, std::string(path) + "/Label");
}

// A jump called out over the timed level's HUD, then the results with the stunt score line.
TEST_F(Screens, TimedStuntCalloutAndCompletion) {
    auto f = std::make_unique<sc::test::GameFixture>("GamePlay");
    f->prefs.setInt(game::keys::level, 1);
    f->host->start();
    start(std::move(f));
    run(6.0);  // past the start countdown
    auto& gm = *game::GameManagerScript::instance.get();
    ASSERT_TRUE(gm.isGameStarted);
    sc::Object& car = *gm.activeCar;
    // Lifts the car 7 up so that it falls and lands as after a jump. The object and its body are
    // both moved; with one of them left behind, the physics and the scene would disagree on where
    // the car is.
    const sc::Vec3 up = car.position() + sc::Vec3{0, 7, 0};
    car.setPosition(up);
    car.get<sc::RigidBody>()->movePosition(up);
    sc::Object& callout = object(game::timed_paths::kStuntCallout);
    // Goes on one frame at a time for at most 4 seconds and stops when the callout appears, since
    // it shows just for a while and a longer step could run past it. The 0.2 s after that lets it
    // come fully into view.
    for (int i = 0; i < 240 && !callout.activeInHierarchy(); ++i) run(1 / 60.0);
    run(0.2);
    auto img = picture("hud_timed_stunt");
    expectText(img, game::timed_paths::kStuntCallout);

    gm.LevelCompleted();
    run(8.0);  // the celebration, the wait, the figures' reveal
    img = picture("timed_completion");
    expectPanel(img, game::timed_paths::kNextButton);
    expectText(img, game::timed_paths::kStuntScore);
    expectText(img, game::timed_paths::kFinalScoreText, 20);
}

// The hub with six levels open, each with the bests kept for it.
TEST_F(Screens, TimedLevelHub) {
    auto f = std::make_unique<sc::test::GameFixture>("Home");
    f->prefs.setInt(game::keys::timedUnlockedLevel, 6);
    const int times[] = {1642, 1736, 2544, 2492, 3918};
    // A 0 means that no score is written, so level 1 has a best time alone while levels 2 to 5
    // have both.
    const int scores[] = {0, 347, 356, 356, 741};
    for (int n = 1; n <= 5; ++n) {
        f->prefs.setInt(game::best_keys::time(game::kTimedMode, n), times[n - 1]);
        if (scores[n - 1]) f->prefs.setInt(game::best_keys::score(game::kTimedMode, n), scores[n - 1]);
    }
    f->host->start();
    start(std::move(f));
    run(1.0);
    auto img = picture("timed_hub");
    const std::string levels = game::home_paths::kLevelButtonPrefix;
    const std::string bests = game::home_paths::kLevelBestPrefix;
    expectPanel(img, levels + "1");
    expectText(img, levels + "1/Label", 20);
    expectText(img, bests + "2");
    // Six levels are open, so the seventh is the first that must show its lock.
    EXPECT_TRUE(object(levels + "7/Lock").activeInHierarchy());
}

// Time attack: the autopilot drives level 1-5 against a best that was faster at its first
// checkpoint; the HUD shows the run's time, stars and speed and the split in red, then the
// results strip with the medal and the level's board beside the completion panel.
TEST_F(Screens, TimeAttackSplitsAndAMedal) {
    auto f = std::make_unique<sc::test::GameFixture>("mode1");
    f->prefs.setInt(game::keys::mode, 1);
    f->prefs.setInt(game::keys::levelNo(1), 5);
    f->prefs.setInt(game::keys::unlockedLevel(1), 5);
    f->prefs.setInt(game::keys::selectedVehicle, 1);
    // The saved best has to agree with itself: its time of 2600 is also the first place on the
    // board, whose entries are separated by semicolons and their fields by commas. The 700 at the
    // first checkpoint is faster than the autopilot will be, which gives the red split.
    f->prefs.setString(game::medal_keys::splits(1, 5), "700,1100,2400");
    f->prefs.setInt(game::best_keys::time(1, 5), 2600);
    f->prefs.setString(game::board_keys::board(1, 5), "2600,300,2026-12-30,Rookie;2810,250,2026-12-28,Streak");
    // The chosen level is held in a static as well as in the saved values, and both are set to the
    // same level before the start.
    game::Selections::selectedLevelNo = 5;
    f->host->start();
    start(std::move(f));
    run(0.1);
    // Asked for after a first few frames, when the level has been set up and there is a car to
    // take over; the check stops the test early if it is not.
    ASSERT_TRUE(game::setAutopilot(e(), true));
    sc::Object& split = object("Canvas/HUD/TimeAttack/Split");
    // Waits up to 20 seconds of play for the split, frame by frame, because it goes away again by
    // itself. The wait for the completion panel below works in the same way with up to 40.
    for (int i = 0; i < 60 * 20 && !split.activeInHierarchy(); ++i) run(1 / 60.0);
    run(0.3);
    auto img = picture("hud_splits");
    expectText(img, "Canvas/HUD/TimeAttack/Split");
    expectText(img, "Canvas/HUD/TimeAttack/RunTime");
    expectText(img, "Canvas/HUD/TimeAttack/Speed", 20);

    sc::Object& complete = object("Canvas/LevelCompletePanel");
    for (int i = 0; i < 60 * 40 && !complete.activeInHierarchy(); ++i) run(1 / 60.0);
    run(1.0);
    img = picture("results_medal");
    expectText(img, "Canvas/LevelCompletePanel/Results/MedalLine");
    expectText(img, "Canvas/LevelCompletePanel/Results/TimeLine");
    expectText(img, "Canvas/LevelCompletePanel/Board/Place1", 20);
}

// The replay viewer over the author run of level 1-5, sought to 8 s and paused: the
// "REPLAY" label, the time bar and the run's clock over the recorded car; no driving buttons.
TEST_F(Screens, TheReplayViewerPausedPartWayThroughARun) {
    const game::RunRecord run = game::readRunFile(kContent / "ghosts" / "arena-1-5.run");
    app::ReplayViewer viewer(run, kContent);
    app::ReplayControls controls(viewer);
    // This engine belongs to the viewer, and the fixture's own game stays empty in this test. That
    // is why the renderers are built by hand and the frames and pictures are written out: e, run
    // and picture would all reach for a game that is not there.
    sc::Engine& engine = viewer.replay().host->engine();
    ui = std::make_unique<sc::gl::UiLayer>(engine, kContent);
    ui->setTouchControlsVisible(false);
    // The overlay keeps a reference to controls, a local of this test, so the layer must not draw
    // after the test's end.
    ui->setOverlay([&](sc::gl::UiPainter& p) { controls.draw(p); });
    world = std::make_unique<sc::gl::WorldRenderer>(sc::gl::RendererOptions{sc::gl::Quality::Medium});
    controls.seek(8.0);
    world->skipOpening(engine);
    // A few frames watched in the window, then paused.
    for (int i = 0; i < 60; ++i) {
        controls.advance(1 / 60.0);
        world->observe(engine);
        ui->update(1 / 60.0f);
    }
    // The pause holds the run in place, so both shots below show the same moment and differ by the
    // camera alone.
    controls.key(SDLK_SPACE, false);
    gl.target(1280, 720);
    world->draw(engine, 1280, 720);
    ui->draw(1280, 720);
    Image img = gl.read();
    EXPECT_TRUE(img.writePng(kOut / "replay_viewer.png"));
    EXPECT_TRUE(halfSize(img).writePng(kOut / "small" / "replay_viewer.png"));
    EXPECT_EQ(controls.stateText().rfind("0:08.", 0), 0u) << controls.stateText();
    EXPECT_NE(controls.stateText().find("PAUSED"), std::string::npos);
    // The label's red, and the bar's gold up to where the run is.
    EXPECT_LT(distance(img.at(40, 30), rgb({0.75f, 0.1f, 0.1f, 1})), 60);
    const sc::ScreenRect& bar = app::ReplayControls::kTimeBar;
    // Thirty pixels in from the left end the bar must be gold, and thirty from the right end
    // clearly not, as the run is only part of the way through.
    EXPECT_LT(distance(img.at(int(bar.x + 30), int(bar.y + bar.height / 2)), rgb({1, 0.8f, 0.15f, 1})), 60);
    EXPECT_GT(distance(img.at(int(bar.x + bar.width - 30), int(bar.y + bar.height / 2)), rgb({1, 0.8f, 0.15f, 1})), 100);

    // The same moment from the nearest trackside point.
    controls.key(SDLK_c, false);
    // The second press moves on once more, past the view in between, to the trackside one.
    controls.key(SDLK_c, false);
    world->setViewOverride([&](const sc::gl::ViewPoint& live) { return controls.view(live, 0); });
    gl.target(1280, 720);
    world->draw(engine, 1280, 720);
    ui->draw(1280, 720);
    const Image side = gl.read();
    EXPECT_TRUE(side.writePng(kOut / "replay_trackside.png"));
    EXPECT_TRUE(halfSize(side).writePng(kOut / "small" / "replay_trackside.png"));
    int changed = 0;
    // The rows above 100 and below 600 are left out, because the label and the time bar look the
    // same in both shots. A step of 4 gives 125 x 320 = 40000 samples, so 2000 means that a
    // twentieth of the view has changed.
    for (int y = 100; y < 600; y += 4)
        for (int x = 0; x < 1280; x += 4) changed += distance(img.at(x, y), side.at(x, y)) > 40;
    EXPECT_GT(changed, 2000) << "another shot";
    // The layer is a member of the fixture and would outlive the viewer and the controls it refers
    // to, which end with this function.
    ui.reset();
}

// MY LEVELS, the editor with a check shown at its piece, a test drive, and the editor back
// as it was with the author time the drive set.
TEST_F(Screens, MyLevelsTheEditorAndATestDrive) {
    sc::test::TempDir data;
    auto f = std::make_unique<sc::test::GameFixture>("MainMenu", 1, data.path());
    f->consentGiven();
    f->host->start();
    start(std::move(f));
    run(1.5);
    press("Canvas/MainMenuPanel/MyLevelsButton");
    ASSERT_EQ(e().scenes().activeName(), "MyLevels");
    press("Canvas/MyLevelsPanel/NewButton", 1.0);
    ASSERT_EQ(e().scenes().activeName(), "LevelEditor");

    auto* session = e().findBehaviour<game::EditorSession>();
    ASSERT_NE(session, nullptr);
    game::UserLevel level = game::starterLevel();
    level.pieces[0].props.push_back(*game::makeProp("star", 35));
    const auto jump = game::makeJump();
    // New pieces go in before the last one here and below, so the piece that ends the starter
    // level stays at the end.
    level.pieces.insert(level.pieces.end() - 1, jump.begin(), jump.end());
    level.pieces[3].props.push_back(*game::makeProp("checkPoint", 30));
    level.pieces.insert(level.pieces.end() - 1, *game::makePiece("turn"));
    game::PieceDef hazards = *game::makePiece("straight");
    hazards.props.push_back(*game::makeProp("hammer", 15));
    hazards.props.push_back(*game::makeProp("box", 25));
    hazards.props.back().offset = -3;
    level.pieces.insert(level.pieces.end() - 1, hazards);
    level.pieces.insert(level.pieces.end() - 1, *game::makePiece("ramp"));  // no gap after it: a check
    // An empty text means that the level was accepted; otherwise the text gives the reason and the
    // check prints it.
    ASSERT_EQ(session->editor().replaceLevel(level), "");
    // The ramp is the last but one piece and has index 6. Its mark is named Problem7, as the marks
    // count from 1.
    session->selectPiece(6);
    run(1.0);
    auto img = picture("editor");
    expectPanel(img, "Canvas/TopBar/SaveButton");
    expectText(img, "Canvas/Checks/Text", 20);
    expectText(img, "Canvas/Inspector/Title", 20);
    ASSERT_NE(e().find("Preview/Problems/Problem7"), nullptr) << "the check's mark stands at its piece";

    // Deletes the piece selected above, the ramp, and with it the one check the level had, so that
    // the drive starts from a level with none.
    press("Canvas/Inspector/DeleteButton");
    ASSERT_TRUE(session->checks().empty()) << session->checks().front().message;
    ASSERT_TRUE(session->testDrive(false, true)) << session->status();
    run(5.0);
    img = picture("test_drive");
    expectText(img, "TestDrive/Drive/Hud/Clock");
    // Gives the drive up to 60 more seconds to finish, and stops waiting at the first whole second
    // with a result.
    for (int i = 0; i < 60 && !session->lastDrive(); ++i) run(1.0);
    ASSERT_TRUE(session->lastDrive() && session->lastDrive()->finished);
    session->stopDrive();
    run(4.0);  // the drive's toast has gone
    img = picture("editor_author");
    expectText(img, "Canvas/Checks/Text", 20);
    // Saved under a name before going back, so that the list has a first row to show.
    ASSERT_TRUE(session->save(std::string("Hammer Hop")));
    press("Canvas/TopBar/BackButton", 1.0);
    img = picture("my_levels");
    expectPanel(img, "Canvas/MyLevelsPanel/PlayButton");
    expectText(img, "Canvas/MyLevelsPanel/List/Row0/Label");
}

}  // namespace
