// A player's clicks, as SDL mouse events through the window's event queue, from the
// consent dialogue through the menus into the first level: the press the window makes of
// each click is the one the automation's tap makes (the UI model's touch target).
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>

#include "app/game_fixture.hpp"
#include "prefs/temp_dir.hpp"
#include "backends/adsim/ad_sim.hpp"
#include "backends/gl/ad_overlay.hpp"
#include "backends/gl/ui_viewport.hpp"
#include "core/pref_keys.hpp"
#include "editor/editor_session.hpp"
#include "timed/game_manager_script.hpp"
#include "platform/ui.hpp"
#include "scenes/timed_scene.hpp"
#include "window_game.hpp"

namespace {

constexpr int kWidth = 640, kHeight = 360;

class WindowClicks : public ::testing::Test {
protected:
    sc::test::TempDir dataDir;
    sc::test::GameFixture game{{}, 1, dataDir / "data"};
    // Never torn down (and kept reachable): closing SDL's video unloads the GL driver,
    // whose allocations the leak checker would then report as ours.
    static inline app::WindowedGame* window = nullptr;
    uint64_t advertSeenAt = 0;
    size_t advertSeenFrom = 0;  // the frame count when the advert was first seen

    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "0", 0);
        sc::sdl::WindowOptions options;
        options.width = kWidth, options.height = kHeight;
        options.vsync = false;
        options.msaaSamples = 0;
        try {
            window = new app::WindowedGame(*game.host, options);
        } catch (const app::WindowUnavailable& e) {
            GTEST_SKIP() << "no window: " << e.what();
        }
        window->setFollowFocus(false);
        // Short adverts, so those on the way are quickly closed.
        auto& ads = game.host->adSim().config();
        ads.interstitialSeconds = ads.rewardedSeconds = ads.appOpenSeconds = 1;
        // And every one of them, uncapped, so that the way has some to close.
        ads.interstitialCapSeconds = ads.quietStartSeconds = 0;
        game.host->start();
    }
    sc::Engine& engine() { return game.engine(); }

    // Window coordinates of a reference point.
    std::pair<float, float> toWindow(float x, float y) const {
        sc::gl::UiViewport v = sc::gl::fitReference(kWidth, kHeight);
        return {v.toPixelX(x), v.toPixelY(y)};
    }
    void clickAt(float refX, float refY) {
        auto [x, y] = toWindow(refX, refY);
        pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        pushMouse(SDL_MOUSEBUTTONUP, x, y);
        window->pumpEvents();
        window->frame();
    }
    // A full-screen advert is up: once its countdown is over, the player closes it.
    void closeAdvertWhenAllowed() {
        if (!game.host->adSim().shown()) {
            advertSeenAt = 0;
            return;
        }
        if (!advertSeenAt) {
            advertSeenAt = SDL_GetTicks64();
            advertSeenFrom = window->frameStats().count();
        }
        // The countdown runs on the frames' real time after the overlay first saw the
        // advert: on a loaded machine a slow frame is wall time it never counted.
        const std::vector<double>& t = window->frameStats().times();
        double framesSince = 0;
        for (size_t i = advertSeenFrom; i < t.size(); ++i) framesSince += t[i];
        if (SDL_GetTicks64() - advertSeenAt < 1300 || framesSince <= 1.3) return;
        const sc::ScreenRect close = sc::gl::AdOverlay::closeRect();
        clickAt(close.x + close.width / 2, close.y + close.height / 2);
        EXPECT_FALSE(game.host->adSim().shown().has_value()) << "the click on its close control closed it";
        ++advertsClosed;
        advertSeenAt = 0;
    }
    int advertsClosed = 0;

    // Frames at the window's pace until `done` holds (at most `seconds` of real time),
    // closing the adverts that come up on the way.
    bool frameUntil(const std::function<bool()>& done, double seconds = 30) {
        const uint64_t start = SDL_GetTicks64();
        while (!done()) {
            if (double(SDL_GetTicks64() - start) / 1000.0 > seconds) return false;
            window->pumpEvents();
            window->frame();
            closeAdvertWhenAllowed();
        }
        return true;
    }
    // Frames at the window's pace, leaving a shown advert to the test.
    bool frameUntilNoClose(const std::function<bool()>& done, double seconds = 10) {
        const uint64_t start = SDL_GetTicks64();
        while (!done()) {
            if (double(SDL_GetTicks64() - start) / 1000.0 > seconds) return false;
            window->pumpEvents();
            window->frame();
        }
        return true;
    }
    bool clickable(const std::string& path) {
        sc::Object* o = engine().find(path);
        sc::Button* b = o ? o->get<sc::Button>() : nullptr;
        return b && b->whyNotClickable().empty();
    }
    void pushMouse(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window->window().handle());
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = int(x), e.button.y = int(y);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void pushKey(SDL_Keycode key) {
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = SDL_GetWindowID(window->window().handle());
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = key;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        window->pumpEvents();
        window->frame();
    }
    // Waits for the control to be pressable, then clicks the middle of what shows of it.
    void click(const std::string& path) {
        ASSERT_TRUE(frameUntil([&] { return clickable(path); })) << path << " never became clickable";
        auto r = sc::visibleRect(*engine().find(path));
        ASSERT_TRUE(r);
        const float x = r->x + r->width / 2, y = r->y + r->height / 2;
        ASSERT_EQ(sc::buttonAt(engine(), x, y), engine().find(path)->get<sc::Button>()) << "the tap rule agrees";
        clickAt(x, y);
    }
};

TEST_F(WindowClicks, FromTheConsentDialogueIntoTheFirstLevelWithMouseAndKeys) {
    click("ConsentCanvas/ConsentDialog/AcceptButton");
    ASSERT_TRUE(frameUntil([&] { return engine().scenes().activeName() == "MainMenu"; }));
    // The menu from the keyboard: the first arrow shows the focus (on PLAY, the button
    // nearest the middle), Return presses it.
    ASSERT_TRUE(frameUntil([&] { return clickable("Canvas/MainMenuPanel/PlayButton"); }));
    pushKey(SDLK_DOWN);
    pushKey(SDLK_RETURN);
    ASSERT_TRUE(frameUntil([&] { return engine().find("Canvas/CarSelectionPanel")->activeInHierarchy(); }))
        << "PLAY pressed from the keyboard";
    click("Canvas/CarSelectionPanel/NextButton");
    click("Canvas/LevelSelectionPanel/LevelScroll/Viewport/Content/Level1");
    ASSERT_TRUE(frameUntil([&] { return engine().scenes().activeName() == "mode1"; }));
    ASSERT_TRUE(frameUntil([&] { return clickable("Canvas/HUD/PauseButton"); }));
    // Once the car has dropped onto the track (its landing puts the time scale back to 1).
    const double levelAt = engine().time().time();
    ASSERT_TRUE(frameUntil([&] { return engine().time().time() - levelAt > 2; }));
    click("Canvas/HUD/PauseButton");
    EXPECT_TRUE(engine().find("Canvas/PausePanel")->activeInHierarchy());
    EXPECT_EQ(engine().time().timeScale(), 0);
    EXPECT_GE(advertsClosed, 1) << "the interstitials of the way were shown and closed with a click";
}

// The timed levels' HUD is laid out apart from the arena's: the keys that stand for its
// buttons (P and Escape pause) must find it there too, and the arrows must steer, not move
// a focus ring over its buttons.
TEST_F(WindowClicks, InATimedLevelPAndEscapePauseIt) {
    click("ConsentCanvas/ConsentDialog/AcceptButton");
    ASSERT_TRUE(frameUntil([&] { return engine().scenes().activeName() == "MainMenu"; }));
    game.prefs.setInt(game::keys::level, 1);
    game.prefs.setInt(game::keys::selectedVehicle, 1);
    engine().scenes().load("GamePlay");
    ASSERT_TRUE(frameUntil([&] {
        auto* gm = game::GameManagerScript::instance.get();
        return gm && gm->isGameStarted && clickable(game::timed_paths::kPauseButton);
    }, 20)) << "the start lights went out";
    pushKey(SDLK_p);
    EXPECT_TRUE(engine().find(game::timed_paths::kPausePanel)->activeInHierarchy()) << "P paused the timed level";
    EXPECT_EQ(engine().time().timeScale(), 0);
    // The pause shows an interstitial; once it is closed, the level goes on.
    ASSERT_TRUE(frameUntil([&] { return !game.host->adSim().shown().has_value(); }));
    // A second P is the panel's Resume, pressed as a click presses it.
    pushKey(SDLK_p);
    EXPECT_FALSE(engine().find(game::timed_paths::kPausePanel)->activeInHierarchy()) << "P again resumed";
    ASSERT_GT(engine().time().timeScale(), 0);
    EXPECT_FALSE(game::GameManagerScript::instance->isGamePaused);
    pushKey(SDLK_ESCAPE);
    EXPECT_TRUE(engine().find(game::timed_paths::kPausePanel)->activeInHierarchy()) << "Escape paused it";
    ASSERT_TRUE(frameUntil([&] { return !game.host->adSim().shown().has_value(); }));
    // While paused the arrows move the focus over the panel's buttons, never the car, and
    // the panel's first button, Resume, has it from the start.
    ASSERT_NE(window->ui().focusedButton(), nullptr);
    EXPECT_EQ(window->ui().focusedButton()->object().path(), game::timed_paths::kResumeButton);
    pushKey(SDLK_ESCAPE);
    EXPECT_FALSE(engine().find(game::timed_paths::kPausePanel)->activeInHierarchy()) << "Escape again resumed";
    EXPECT_GT(engine().time().timeScale(), 0);
}

// A full-screen advert is closed from the keyboard once its close control shows: Return
// presses the control that has the focus, Escape is the back key; nothing behind hears them.
TEST_F(WindowClicks, AnAdvertIsClosedWithReturnOrEscapeOnceItMayBe) {
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_ESCAPE}) {
        std::shared_ptr<sc::InterstitialAd> ad;
        game.host->adSim().loadInterstitial(sc::testAdUnitId(sc::AdFormat::Interstitial), {},
                                            [&](auto a, auto) { ad = a; });
        ASSERT_TRUE(frameUntilNoClose([&] { return ad != nullptr; }));
        ad->show();
        pushKey(key);
        EXPECT_TRUE(game.host->adSim().shown().has_value()) << "not during its countdown";
        const uint64_t shownAt = SDL_GetTicks64();
        // The countdown runs on the frames' real time after the overlay first saw the
        // advert: on a loaded machine a slow first frame is wall time it never counted.
        const size_t seenFrom = window->frameStats().count();
        auto framesSince = [&] {
            const std::vector<double>& t = window->frameStats().times();
            double sum = 0;
            for (size_t i = seenFrom; i < t.size(); ++i) sum += t[i];
            return sum;
        };
        ASSERT_TRUE(frameUntilNoClose([&] { return SDL_GetTicks64() - shownAt > 1300 && framesSince() > 1.3; }));
        pushKey(key);
        EXPECT_FALSE(game.host->adSim().shown().has_value()) << SDL_GetKeyName(key) << " closed it";
    }
}

// F12 saves the frame under the data folder's screenshots/, one new file a press, and tells
// the player its name in a toast.
TEST_F(WindowClicks, F12SavesAPictureUnderTheDataFolderAndSaysSo) {
    ASSERT_TRUE(frameUntil([&] { return clickable("ConsentCanvas/ConsentDialog/AcceptButton"); }));
    for (int n = 1; n <= 2; ++n) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(window->window().handle());
        e.key.keysym.sym = SDLK_F12;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        window->pumpEvents();
        const std::filesystem::path file = dataDir / "data" / "screenshots" / ("stuntcar-" + std::to_string(n) + ".png");
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        ASSERT_FALSE(engine().toast().shown().empty());
        EXPECT_EQ(engine().toast().shown().back().text, "Screenshot saved: stuntcar-" + std::to_string(n) + ".png");
    }
}

// The level editor in the window: a palette button clicked with the mouse, F5 drives the
// level at once, Escape comes back to the editor as it was.
TEST_F(WindowClicks, InTheEditorF5DrivesTheLevelAndEscapeComesBack) {
    engine().scenes().load("LevelEditor");
    ASSERT_TRUE(frameUntil([&] { return engine().findBehaviour<game::EditorSession>() != nullptr; }));
    auto* session = engine().findBehaviour<game::EditorSession>();
    click("Canvas/Palette/Pieces/jump");
    ASSERT_EQ(session->editor().level().pieces.size(), 5u) << "the click inserted a jump";
    const auto pose = session->cameraPose();
    pushKey(SDLK_F5);
    ASSERT_TRUE(session->driving()) << session->status();
    ASSERT_TRUE(frameUntil([&] { return session->drive()->elapsed() > 0.5f; }, 20));
    pushKey(SDLK_ESCAPE);
    EXPECT_FALSE(session->driving());
    EXPECT_EQ(engine().findBehaviour<game::EditorSession>(), session) << "no scene load";
    EXPECT_EQ(session->cameraPose(), pose);
    EXPECT_EQ(session->editor().undoDepth(), 1u);
}

}  // namespace
