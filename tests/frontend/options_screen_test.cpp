// The options screen in the menu scene, as a player reaches it: OPTIONS on the settings
// panel, changes that act at once and are saved together on leaving, a binding taken from
// the next key, and the bound keys (not the old ones) driving a level.
#include <gtest/gtest.h>

#include "app/game_fixture.hpp"
#include "core/options.hpp"
#include "frontend/help_screen.hpp"
#include "frontend/options_screen.hpp"
#include "platform/ui.hpp"
#include "platform/vehicle.hpp"
#include "scenes/arena_scene.hpp"
#include "scenes/main_menu_scene.hpp"

namespace {

namespace paths = game::options_paths;
using game::Action;

struct MenuWithOptions : sc::test::GameFixture {
    MenuWithOptions() : GameFixture("MainMenu") {
        host->start();
        engine().frame();
    }
    bool tap(const std::string& path) {
        sc::Object* o = engine().find(path);
        sc::Button* b = o ? o->get<sc::Button>() : nullptr;
        EXPECT_TRUE(b) << path;
        if (!b) return false;
        EXPECT_EQ(b->whyNotClickable(), "") << path;
        const bool done = b->click();
        engine().frame();
        return done;
    }
    bool shown(const std::string& path) {
        sc::Object* o = engine().find(path);
        return o && o->activeInHierarchy();
    }
    std::string text(const std::string& path) { return engine().find(path)->get<sc::Text>()->text; }
    const game::Options& live() { return engine().service<game::PlayerOptions>()->values; }
    void openOptions() {
        tap(game::menu_paths::kSettingsButton);
        tap(paths::kOptionsButton);
    }
};

TEST(OptionsScreen, OptionsOnTheSettingsPanelOpensTheScreenOverIt) {
    MenuWithOptions m;
    m.openOptions();
    ASSERT_TRUE(m.shown(paths::kPanel));
    EXPECT_EQ(sc::topModal(m.engine()), m.engine().find(paths::kPanel));
    EXPECT_TRUE(m.shown(std::string(paths::kPagePrefix) + "Graphics/Quality"));
    EXPECT_FALSE(m.shown(std::string(paths::kPagePrefix) + "Sound/Master")) << "one page at a time";
    m.tap(std::string(paths::kTabPrefix) + "Sound");
    EXPECT_TRUE(m.shown(std::string(paths::kPagePrefix) + "Sound/Master"));
    m.tap(paths::kBackButton);
    EXPECT_FALSE(m.shown(paths::kPanel));
    EXPECT_TRUE(m.shown(game::menu_paths::kSettings)) << "back on the settings panel";
}

// A change reaches the game at once; the saved settings are written when the screen is
// left, every option in one durable step.
TEST(OptionsScreen, ChangesActAtOnceAndAreSavedTogetherOnLeaving) {
    MenuWithOptions m;
    m.openOptions();
    m.tap(std::string(paths::kTabPrefix) + "Sound");
    const std::string master = std::string(paths::kPagePrefix) + "Sound/Master/";
    m.tap(master + "Less");
    m.tap(master + "Less");
    EXPECT_EQ(m.live().masterVolume, 80);
    EXPECT_EQ(m.text(master + "Value"), "80 %");
    EXPECT_FLOAT_EQ(m.engine().find(master + "Bar")->get<sc::Slider>()->value(), 80);
    EXPECT_FALSE(m.prefs.findInt("Options.Sound.Master")) << "nothing saved while the screen is up";
    const int commits = m.prefs.commits();
    m.tap(paths::kBackButton);
    EXPECT_EQ(m.prefs.commits(), commits + 1);
    EXPECT_EQ(m.prefs.getInt("Options.Sound.Master"), 80);
    EXPECT_EQ(m.prefs.getInt("Options.Sound.Music"), 100);
    sc::Log log;
    EXPECT_EQ(game::loadOptions(m.prefs, log).masterVolume, 80) << "the next run reads it";
}

TEST(OptionsScreen, AnOptionThatWaitsForTheNextStartSaysSo) {
    MenuWithOptions m;
    m.openOptions();
    const std::string quality = std::string(paths::kPagePrefix) + "Graphics/Quality/";
    EXPECT_EQ(m.text(quality + "Note"), "next start");
    m.tap(quality + "Less");
    EXPECT_EQ(m.live().quality, 1);
    EXPECT_EQ(m.text(paths::kMessage), "Quality: MEDIUM (takes effect at the next start)");
    EXPECT_FALSE(m.engine().find(std::string(paths::kPagePrefix) + "Sound/Master/Note")) << "volumes act at once";
}

// Throttle to W only: its first slot takes W (which its second held: the two trade), the
// second is emptied with Backspace; the key that pressed the slot is not taken as the answer.
TEST(OptionsScreen, ASlotTakesTheNextKeyAndBackspaceEmptiesIt) {
    MenuWithOptions m;
    m.openOptions();
    m.tap(std::string(paths::kTabPrefix) + "Keys");
    const std::string throttle = std::string(paths::kKeyRowPrefix) + "Throttle/";
    sc::Input& in = m.engine().input();
    in.press(sc::key::Return);  // as the keyboard's press of the focused slot
    m.tap(throttle + "Key1");
    EXPECT_EQ(m.text(throttle + "Key1/Label"), "...");
    m.engine().frame();
    EXPECT_EQ(m.live().bindings[Action::Throttle].keys[0], sc::key::UpArrow) << "Return was the press, not the answer";
    in.release(sc::key::Return);
    in.press(sc::key::W);
    m.engine().frame();
    in.release(sc::key::W);
    EXPECT_EQ(m.live().bindings[Action::Throttle], (game::Binding{{sc::key::W, sc::key::UpArrow}, sc::key::PadRightTrigger}));
    EXPECT_EQ(m.text(throttle + "Key1/Label"), "W");
    m.tap(throttle + "Key2");
    in.press(sc::key::Backspace);
    m.engine().frame();
    in.release(sc::key::Backspace);
    EXPECT_EQ(m.live().bindings[Action::Throttle].keys, (std::array<int, 2>{sc::key::W, game::kNoKey}));
    EXPECT_EQ(m.text(throttle + "Key2/Label"), "-");

    // A key another action holds: the two trade, and the screen says so.
    const std::string brake = std::string(paths::kKeyRowPrefix) + "Brake/";
    m.tap(brake + "Key1");
    in.press(sc::key::W);
    m.engine().frame();
    in.release(sc::key::W);
    EXPECT_EQ(m.text(paths::kMessage), "W was Throttle's: Throttle now has Down");
    EXPECT_EQ(m.live().bindings[Action::Throttle].keys[0], sc::key::DownArrow);
    // A key for the pad slot is refused and it listens on; a pad button is taken.
    m.tap(brake + "Pad");
    in.press(sc::key::S);
    m.engine().frame();
    in.release(sc::key::S);
    EXPECT_EQ(m.text(paths::kMessage), "S is a key: press a pad button");
    in.press(sc::key::PadX);
    m.engine().frame();
    in.release(sc::key::PadX);
    EXPECT_EQ(m.live().bindings[Action::Brake].pad, sc::key::PadX);
    m.tap(paths::kDefaultsButton);
    EXPECT_EQ(m.live().bindings, game::defaultBindings());
}

// At 150 % the main menu's buttons are drawn half as big again, and a touch finds them
// where they are drawn: inside the grown rectangle, past the old one.
TEST(OptionsScreen, AtOneHundredFiftyPercentTheHitTestFollowsTheDrawing) {
    MenuWithOptions m;
    sc::Object& play = *m.engine().find(game::menu_paths::kPlayButton);
    const sc::ScreenRect before = sc::screenRect(play);
    m.engine().presentation.uiScale = 1.5f;
    const sc::ScreenRect after = sc::screenRect(play);
    EXPECT_FLOAT_EQ(after.width, before.width * 1.5f);
    EXPECT_FLOAT_EQ(after.height, before.height * 1.5f);
    EXPECT_FLOAT_EQ(after.x + after.width / 2, before.x + before.width / 2) << "a centred button grows about its middle";
    EXPECT_FLOAT_EQ(sc::interfaceScaleOf(*m.engine().find(std::string(game::menu_paths::kPlayButton) + "/Label")), 1.5f);
    // Low on the screen, it grows upwards, keeping its distance to the bottom in proportion.
    EXPECT_FLOAT_EQ(720 - (after.y + after.height), (720 - (before.y + before.height)) * 1.5f);
    const float outside = before.x + before.width + 10, midY = after.y + after.height / 2;
    EXPECT_EQ(sc::buttonAt(m.engine(), outside, midY), play.get<sc::Button>());
    m.engine().presentation.uiScale = 1;
    EXPECT_NE(sc::buttonAt(m.engine(), outside, midY), play.get<sc::Button>());
    // A button near a corner grows away from it and stays on the screen.
    m.engine().presentation.uiScale = 1.5f;
    const sc::ScreenRect exit = sc::screenRect(*m.engine().find(game::menu_paths::kExitButton));
    EXPECT_LE(exit.x + exit.width, 1280);
    EXPECT_GE(exit.y, 0);
    // A row of buttons grows as one, as far as it fits: none covers another or leaves the screen.
    const char* row[] = {game::menu_paths::kSettingsButton, game::menu_paths::kRateButton,
                         game::menu_paths::kPrivacyButton, game::menu_paths::kHomeButton};
    for (size_t i = 0; i < std::size(row); ++i) {
        const sc::ScreenRect a = sc::screenRect(*m.engine().find(row[i]));
        EXPECT_GE(a.x, 0) << row[i];
        EXPECT_LE(a.x + a.width, 1280) << row[i];
        EXPECT_GT(a.width, 200) << row[i] << " grew";
        for (size_t j = i + 1; j < std::size(row); ++j)
            EXPECT_FALSE(a.intersect(sc::screenRect(*m.engine().find(row[j])))) << row[i] << " covers " << row[j];
    }
    EXPECT_TRUE(m.tap(game::menu_paths::kSettingsButton)) << "still pressable where drawn";
}

// Which key drives: with the throttle bound to W only, Up no longer moves the car.
TEST(OptionsScreen, OnlyTheBoundKeyDrivesTheCar) {
    sc::test::ArenaFixture level(1, 1);
    game::Options o;
    game::bind(o.bindings, Action::Throttle, 0, sc::key::W);
    game::bind(o.bindings, Action::Throttle, 1, game::kNoKey);
    level.engine().service<game::PlayerOptions>()->set(o);
    for (int i = 0; i < 400; ++i) level.engine().frame();  // past the start's countdown
    sc::CarController& car = *level.car().get<sc::CarController>();
    sc::Input& in = level.engine().input();
    in.press(sc::key::UpArrow);
    for (int i = 0; i < 10; ++i) level.engine().frame();
    EXPECT_EQ(car.throttleInput, 0) << "Up is not bound to the throttle any more";
    in.release(sc::key::UpArrow);
    in.press(sc::key::W);
    for (int i = 0; i < 10; ++i) level.engine().frame();
    EXPECT_EQ(car.throttleInput, 1);
    in.release(sc::key::W);
}

TEST(HelpScreen, ShowsEveryActionsKeysAndThePadsGlyphs) {
    MenuWithOptions m;
    m.engine().input().setPadLayout(sc::PadLayout::PlayStation);
    game::showHelp(m.engine());
    m.engine().frame();
    namespace help = game::help_paths;
    ASSERT_TRUE(m.shown(help::kHelpScreen));
    EXPECT_EQ(sc::topModal(m.engine()), m.engine().find(help::kHelpScreen));
    EXPECT_EQ(m.text(std::string(help::kRowPrefix) + "Throttle/Keys"), "Up  or  W");
    EXPECT_EQ(m.text(std::string(help::kRowPrefix) + "Handbrake/Pad"), "Cross");
    EXPECT_EQ(m.text(help::kPadName), "Pad in use: PlayStation");
    m.engine().input().setPadLayout(sc::PadLayout::Nintendo);
    m.engine().frame();
    EXPECT_EQ(m.text(std::string(help::kRowPrefix) + "Handbrake/Pad"), "B") << "another pad takes over";
    m.tap(help::kCloseButton);
    EXPECT_FALSE(m.shown(help::kHelpScreen));
    game::toggleHelp(m.engine());
    EXPECT_TRUE(m.shown(help::kHelpScreen));
    game::toggleHelp(m.engine());
    EXPECT_FALSE(m.shown(help::kHelpScreen));
}

TEST(HelpScreen, ThePausePanelHasAHelpButton) {
    sc::test::ArenaFixture level(1, 1);
    for (int i = 0; i < 400; ++i) level.engine().frame();
    auto tap = [&](const char* path) {
        sc::Button* b = level.engine().find(path)->get<sc::Button>();
        EXPECT_EQ(b->whyNotClickable(), "") << path;
        b->click();
        level.engine().frame();
    };
    tap(game::arena_paths::kPauseButton);
    tap(game::arena_paths::kPauseHelpButton);
    EXPECT_TRUE(level.engine().find(game::help_paths::kHelpScreen)->activeInHierarchy());
}

}  // namespace
