// Every screen of the game with the adverts it shows up (the banner of the menu and of the
// levels, the medium rectangle of the panels that carry one), walked from the consent
// dialogue on: no control a player needs, and no text of the screen, may lie under one of
// them. The network places its views on the 1280x720 reference screen, the screens are
// laid out on it, and the window scales both alike, so what holds here holds at every
// window size.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game_fixture.hpp"
#include "backends/adsim/ad_sim.hpp"
#include "timed/game_manager_script.hpp"
#include "arena/game_manager.hpp"
#include "platform/ui.hpp"
#include "scenes/arena_scene.hpp"
#include "scenes/home_scene.hpp"
#include "scenes/main_menu_scene.hpp"
#include "scenes/timed_scene.hpp"

namespace {

struct Walk {
    sc::test::GameFixture game;
    std::vector<std::string> overlaps;
    int screensSeen = 0, advertsSeen = 0;

    Walk() {
        auto& ads = game.host->adSim().config();
        ads.interstitialCapSeconds = ads.quietStartSeconds = 0;
        game.host->start();
    }
    sc::Engine& e() { return game.engine(); }
    bool until(const std::function<bool()>& done, double seconds = 20) {
        const double end = e().time().unscaledTime() + seconds;
        while (!done()) {
            if (e().time().unscaledTime() > end) return false;
            while (game.host->adSim().shown()) game.host->adSim().closeShown();
            e().frame();
        }
        return true;
    }
    bool clickable(const std::string& path) {
        sc::Object* o = e().find(path);
        sc::Button* b = o ? o->get<sc::Button>() : nullptr;
        return b && b->whyNotClickable().empty();
    }
    void tap(const std::string& path) {
        ASSERT_TRUE(until([&] { return clickable(path); })) << path << " never became clickable";
        e().find(path)->get<sc::Button>()->click();
    }
    // What shows of every advert view now, against every control and text on screen.
    void look(const std::string& screen) {
        until([] { return false; }, 1.0);  // the views' loads answer, the screen settles
        ++screensSeen;
        for (const sc::BannerViewState& v : game.host->adSim().views()) {
            if (!v.visible()) continue;
            ++advertsSeen;
            const sc::ScreenRect ad{v.rect.x, v.rect.y, v.rect.width, v.rect.height};
            for (sc::Object* o : uiObjects()) {
                auto seen = sc::visibleRect(*o);
                if (!seen || !seen->intersect(ad)) continue;
                overlaps.push_back(screen + ": " + o->path() + " is under the " + sc::toString(v.kind));
            }
        }
    }
    // The controls a player may press now and the texts that say something.
    std::vector<sc::Object*> uiObjects() {
        std::vector<sc::Object*> out;
        for (sc::Button* b : e().findAll<sc::Button>())
            if (b->object().rect && b->whyNotClickable().empty() && !b->object().get<sc::KeyControl>())
                out.push_back(&b->object());
        for (sc::Text* t : e().findAll<sc::Text>()) {
            const sc::Object& o = t->object();
            if (!o.rect || !o.activeInHierarchy() || t->text.find_first_not_of(' ') == std::string::npos) continue;
            // A label of a button is the button's: counted with it when it can be pressed.
            bool onButton = false;
            for (const sc::Object* p = o.parent(); p; p = p->parent())
                if (p->get<sc::Button>()) onButton = true;
            if (!onButton && !sc::topModal(e())) out.push_back(const_cast<sc::Object*>(&o));
            else if (!onButton && isWithin(o, *sc::topModal(e()))) out.push_back(const_cast<sc::Object*>(&o));
        }
        for (sc::Slider* s : e().findAll<sc::Slider>())
            if (s->object().rect && s->object().activeInHierarchy()) out.push_back(&s->object());
        return out;
    }
    static bool isWithin(const sc::Object& o, const sc::Object& root) {
        for (const sc::Object* p = &o; p; p = p->parent())
            if (p == &root) return true;
        return false;
    }
};

TEST(AdvertsCover, NoControlOrTextOfAnyScreenLiesUnderAnAdvertTheScreenShows) {
    namespace menu = game::menu_paths;
    Walk w;
    w.tap("ConsentCanvas/ConsentDialog/AcceptButton");
    ASSERT_TRUE(w.until([&] { return w.e().scenes().activeName() == "MainMenu"; }));
    ASSERT_TRUE(w.until([&] { return w.clickable(menu::kPlayButton); }));
    w.look("main menu");

    w.tap("Canvas/MainMenuPanel/SettingsButton");
    w.look("settings");
    w.tap("Canvas/MainMenuPanel/SettingsPanel/CloseButton");
    w.tap("Canvas/MainMenuPanel/ExitButton");
    w.look("exit dialogue");
    w.tap("Canvas/MainMenuPanel/ExitDialogue/NoButton");

    w.tap("Canvas/MainMenuPanel/DailyRewardButton");
    w.look("daily reward");
    w.tap("Canvas/MainMenuPanel/DailyRewardPanel/ClaimButton");
    w.look("daily reward claimed");
    w.tap("Canvas/MainMenuPanel/DailyRewardPanel/ClaimRewardPopup/Box/CloseButton");
    w.tap("Canvas/MainMenuPanel/DailyRewardPanel/CloseButton");

    w.tap(menu::kPlayButton);
    ASSERT_TRUE(w.until([&] { return w.clickable("Canvas/CarSelectionPanel/NextButton"); }));
    w.look("car shop");
    w.tap("Canvas/CarSelectionPanel/RightArrow");
    w.look("car shop, a locked car");
    w.tap("Canvas/CarSelectionPanel/BuyControls/BuyButton");
    w.look("buy dialogue");
    w.tap("Canvas/CarSelectionPanel/UnlockPanel/NoButton");
    w.tap("Canvas/CarSelectionPanel/LeftArrow");
    w.tap("Canvas/CarSelectionPanel/NextButton");
    ASSERT_TRUE(w.until([&] { return w.clickable(std::string(menu::kLevelButtonPrefix) + "1"); }));
    w.look("level selection");

    w.tap(std::string(menu::kLevelButtonPrefix) + "1");
    ASSERT_TRUE(w.until([&] { return w.clickable(game::arena_paths::kPauseButton); }));
    w.look("arena level");
    w.tap(game::arena_paths::kPauseButton);
    w.look("arena pause");
    w.tap(game::arena_paths::kPauseResumeButton);
    game::GameManager::instance.get()->Levelcomplete();
    ASSERT_TRUE(w.until([&] { return w.clickable("Canvas/LevelCompletePanel/NextButton"); }));
    w.look("level complete");
    w.tap("Canvas/LevelCompletePanel/NextButton");
    ASSERT_TRUE(w.until([&] {
        return w.e().scenes().activeName() == "mode1" && w.clickable(game::arena_paths::kPauseButton);
    }));
    game::GameManager::instance.get()->Levelfailed();
    ASSERT_TRUE(w.until([&] { return w.clickable("Canvas/RewardedPanel/NoThanksButton"); }));
    w.look("second chance");
    w.tap("Canvas/RewardedPanel/NoThanksButton");
    ASSERT_TRUE(w.until([&] { return w.clickable("Canvas/LevelFailedPanel/HomeButton"); }));
    w.look("level failed");
    w.tap("Canvas/LevelFailedPanel/HomeButton");

    ASSERT_TRUE(w.until([&] { return w.e().scenes().activeName() == "MainMenu"; }));
    w.until([] { return false; }, 2.0);
    if (sc::Object* rate = w.e().find("Canvas/MainMenuPanel/RateUsPanel"); rate && rate->activeInHierarchy()) {
        w.look("rating prompt");
        w.tap("Canvas/MainMenuPanel/RateUsPanel/LaterButton");
    }
    ASSERT_TRUE(w.until([&] { return w.clickable(menu::kHomeButton); }));
    w.tap(menu::kHomeButton);
    ASSERT_TRUE(w.until([&] { return w.clickable(std::string(game::home_paths::kLevelButtonPrefix) + "1"); }));
    w.look("timed levels' hub");
    w.tap(std::string(game::home_paths::kLevelButtonPrefix) + "1");
    ASSERT_TRUE(w.until([&] {
        auto* gm = game::GameManagerScript::instance.get();
        return gm && gm->isGameStarted && w.clickable(game::timed_paths::kPauseButton);
    }));
    w.look("timed level");
    w.tap(game::timed_paths::kPauseButton);
    w.look("timed pause");
    // Back at the hub from a level, under the level's banner, which stays up until the
    // next screen that asks for one replaces it.
    w.tap(game::timed_paths::kPauseHomeButton);
    ASSERT_TRUE(w.until([&] { return w.clickable(std::string(game::home_paths::kLevelButtonPrefix) + "1"); }));
    w.look("timed levels' hub after a level");

    EXPECT_GE(w.screensSeen, 19);
    EXPECT_GE(w.advertsSeen, 18) << "a banner or a rectangle on each screen";
    for (const std::string& o : w.overlaps) ADD_FAILURE() << o;
}

}  // namespace
