// A player's session in the window with the keyboard alone, as SDL key events: from the
// main menu through SETTINGS to OPTIONS, the throttle bound to W only, a level driven with
// W (Up no longer drives), and after a restart of the game on the same data folder the
// binding is still there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "arena/game_manager.hpp"
#include "backends/adsim/ad_sim.hpp"
#include "core/options.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "frontend/help_screen.hpp"
#include "frontend/options_screen.hpp"
#include "platform/ui.hpp"
#include "platform/vehicle.hpp"
#include "prefs/temp_dir.hpp"
#include "scenes/arena_scene.hpp"
#include "host/game_host.hpp"
#include "scenes/main_menu_scene.hpp"
#include "window_game.hpp"

namespace {

namespace paths = game::options_paths;
namespace menu = game::menu_paths;

class OptionsSession : public ::testing::Test {
protected:
    sc::test::TempDir dataDir;
    std::unique_ptr<game::GameHost> host;
    // Never torn down (see window_clicks_test.cpp): closing SDL's video unloads the GL
    // driver, whose allocations the leak checker would then report as ours.
    app::WindowedGame* window = nullptr;
    static inline app::WindowedGame* kept = nullptr;

    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "0", 0);
    }

    // A start of the game on the data folder at the menu, in the window (one a process: its
    // developer overlay is one of a kind) or headless.
    bool startGame(bool windowed = true) {
        window = nullptr;
        host.reset();
        game::Selections::reset();
        game::GameOptions options;
        options.dataDir = dataDir.path();
        options.contentDir = STUNTCAR_DATA_DIR;
        options.culture = "en-US";
        options.startScene = "MainMenu";
        options.fakeClockStart = sc::SystemTime{std::chrono::seconds{1718463845}};
        host = std::make_unique<game::GameHost>(std::move(options));
        sc::Prefs& prefs = host->engine().prefs();
        prefs.setInt(game::keys::rateUs, 1);
        prefs.setString(game::keys::lastClaimedTime,
                        host->engine().culture().formatDateTime(host->engine().clock().utcNow()));
        // No full-screen advert on the way: closing one is not a key's job on this screen.
        for (auto kind : {sc::AdSimKind::Interstitial, sc::AdSimKind::AppOpen, sc::AdSimKind::Rewarded})
            host->adSim().setLoadPolicy(kind, sc::FillPolicy::never());
        if (!windowed) {
            host->start();
            return true;
        }
        sc::sdl::WindowOptions w;
        w.width = 640, w.height = 360, w.vsync = false, w.msaaSamples = 0;
        try {
            window = kept = new app::WindowedGame(*host, w);
        } catch (const app::WindowUnavailable& e) {
            return false;
        }
        window->setFollowFocus(false);
        host->start();
        return true;
    }
    sc::Engine& engine() { return host->engine(); }

    void pushKey(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(window->window().handle());
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            window->pumpEvents();
            window->frame();
        }
    }
    void tapKey(SDL_Keycode key) {
        pushKey(key, true);
        frames(1);
        pushKey(key, false);
        frames(1);
    }
    bool frameUntil(const std::function<bool()>& done, double seconds = 20) {
        const uint64_t start = SDL_GetTicks64();
        while (!done()) {
            if (double(SDL_GetTicks64() - start) / 1000.0 > seconds) return false;
            frames(1);
        }
        return true;
    }
    bool clickable(const std::string& path) {
        sc::Object* o = engine().find(path);
        sc::Button* b = o ? o->get<sc::Button>() : nullptr;
        return b && b->whyNotClickable().empty();
    }
    std::string focused() {
        const sc::Button* b = window->focusedButton();
        return b ? b->object().path() : "";
    }
    // The arrows towards the button until the focus is on it, as a player steers the ring
    // across a screen: the longer way first, the other when that one is blocked.
    void focusOn(const std::string& path) {
        ASSERT_TRUE(frameUntil([&] { return clickable(path); })) << path << " never became pressable";
        if (focused().empty()) tapKey(SDLK_DOWN);  // the first arrow only shows the ring
        for (int step = 0; step < 40 && focused() != path; ++step) {
            const sc::ScreenRect to = sc::screenRect(*engine().find(path));
            const sc::ScreenRect from = sc::screenRect(window->focusedButton()->object());
            const float dx = (to.x + to.width / 2) - (from.x + from.width / 2);
            const float dy = (to.y + to.height / 2) - (from.y + from.height / 2);
            const std::string before = focused();
            const bool across = std::fabs(dx) > std::fabs(dy);
            tapKey(across ? (dx > 0 ? SDLK_RIGHT : SDLK_LEFT) : (dy > 0 ? SDLK_DOWN : SDLK_UP));
            if (focused() == before) tapKey(across ? (dy > 0 ? SDLK_DOWN : SDLK_UP) : (dx > 0 ? SDLK_RIGHT : SDLK_LEFT));
        }
        ASSERT_EQ(focused(), path);
    }
    void press(const std::string& path) {
        focusOn(path);
        tapKey(SDLK_RETURN);
    }
    const game::Binding& throttle() {
        return engine().service<game::PlayerOptions>()->values.bindings[game::Action::Throttle];
    }
};

TEST_F(OptionsSession, ThrottleRebindToWOnlyDrivesALevelAndSurvivesARestart) {
    if (!startGame()) GTEST_SKIP() << "no window";
    ASSERT_TRUE(frameUntil([&] { return clickable(menu::kSettingsButton); }));

    // F1 shows the controls over whatever is up, and F1 again hides them.
    tapKey(SDLK_F1);
    ASSERT_TRUE(engine().find(game::help_paths::kHelpScreen)->activeInHierarchy());
    EXPECT_EQ(engine().find(std::string(game::help_paths::kRowPrefix) + "Throttle/Keys")->get<sc::Text>()->text, "Up  or  W");
    tapKey(SDLK_F1);
    EXPECT_FALSE(engine().find(game::help_paths::kHelpScreen)->activeInHierarchy());

    press(menu::kSettingsButton);
    ASSERT_TRUE(engine().find(menu::kSettings)->activeInHierarchy());
    press(paths::kOptionsButton);
    ASSERT_TRUE(engine().find(paths::kPanel)->activeInHierarchy()) << "OPTIONS opened with the keyboard";
    press(std::string(paths::kTabPrefix) + "Keys");
    const std::string row = std::string(paths::kKeyRowPrefix) + "Throttle/";
    press(row + "Key1");
    tapKey(SDLK_w);
    press(row + "Key2");
    tapKey(SDLK_BACKSPACE);
    EXPECT_EQ(throttle(), (game::Binding{{sc::key::W, game::kNoKey}, sc::key::PadRightTrigger}));
    press(paths::kBackButton);
    EXPECT_EQ(engine().prefs().getInt("Options.Bind.Throttle.Key1"), sc::key::W) << "saved on leaving";
    EXPECT_EQ(engine().prefs().getInt("Options.Bind.Throttle.Key2"), game::kNoKey);
    press(menu::kSettingsCloseButton);

    // Into the first level, still from the keyboard.
    press(menu::kPlayButton);
    ASSERT_TRUE(frameUntil([&] { return engine().find(menu::kCarSelection)->activeInHierarchy(); }));
    press(menu::kCarNextButton);
    press(std::string(menu::kLevelButtonPrefix) + "1");
    ASSERT_TRUE(frameUntil([&] { return engine().scenes().activeName() == "mode1"; }));
    ASSERT_TRUE(frameUntil([&] { return clickable(game::arena_paths::kPauseButton); }));
    const double levelAt = engine().time().time();
    ASSERT_TRUE(frameUntil([&] { return engine().time().time() - levelAt > 2; }));
    sc::Object& car = *game::GameManager::instance.get()->activeCar();
    sc::CarController& controller = *car.get<sc::CarController>();

    pushKey(SDLK_UP, true);
    frames(20);
    EXPECT_EQ(controller.throttleInput, 0) << "Up no longer drives";
    pushKey(SDLK_UP, false);
    const sc::Vec3 start = car.position();
    pushKey(SDLK_w, true);
    const double driveAt = engine().time().time();
    ASSERT_TRUE(frameUntil([&] { return engine().time().time() - driveAt > 3; }));
    EXPECT_EQ(controller.throttleInput, 1);
    EXPECT_GT(controller.speed(), 5) << "W drove the car";
    EXPECT_GT((car.position() - start).length(), 5);
    pushKey(SDLK_w, false);
    frames(2);

    // The next start of the game reads the binding back, and its options screen shows it.
    ASSERT_TRUE(startGame(false));
    EXPECT_EQ(throttle(), (game::Binding{{sc::key::W, game::kNoKey}, sc::key::PadRightTrigger}));
    engine().frame();
    for (const std::string& path : {std::string(menu::kSettingsButton), std::string(paths::kOptionsButton),
                                    std::string(paths::kTabPrefix) + "Keys"}) {
        sc::Button* b = engine().find(path)->get<sc::Button>();
        ASSERT_EQ(b->whyNotClickable(), "") << path;
        b->click();
        engine().frame();
    }
    EXPECT_EQ(engine().find(row + "Key1/Label")->get<sc::Text>()->text, "W");
    EXPECT_EQ(engine().find(row + "Key2/Label")->get<sc::Text>()->text, "-");
}

}  // namespace
