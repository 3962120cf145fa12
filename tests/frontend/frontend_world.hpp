#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/shipped_screens.hpp"
#include "ads/ad_manager.hpp"
#include "ads/ad_settings.hpp"
#include "backends/adsim/ad_sim.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "level/audio_script.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "scenes/boot_scene.hpp"
#include "scenes/main_menu_scene.hpp"
#include "scenes/splash_scene.hpp"

namespace fetest {

// A power of two, so game and real times add up exactly.
inline constexpr float kFrame = 1.0f / 64.0f;

inline std::filesystem::path contentDir() { return STUNTCAR_DATA_DIR; }

// Marks an arena scene stand-in, so a test can tell which scene is loaded.
struct ArenaMarker : sc::Behaviour {};

// The boot, splash and menu scenes on the simulated ad network, an in-memory store and a
// fake clock, with stand-ins for the arena scenes. Consent is saved as accepted, so the
// boot scene replays it and moves on by itself.
class FrontWorld {
public:
    explicit FrontWorld(uint64_t seed = 1)
        : clock(sc::SystemTime{std::chrono::seconds{1718463845}}),
          engine(sc::EngineConfig{kFrame, seed, &prefs, &clock, sc::Culture::byName("en-US")}) {
        sc::test::provideShippedScreens(engine);
        game::Selections::reset();
        game::AdManager::consent = false;
        sc::AdSimConfig config;
        config.initLatency = 0.25;
        config.loadLatency = 0.25;
        sim = sc::installAdSim(engine, config);
        settings = game::FrontendSettings::load(contentDir() / "frontend.json");
        roster = game::CarRoster::load(contentDir() / "cars.json");
        adSettings = game::loadAdSettings(contentDir() / "ads.json");
        engine.scenes().add("Boot", [this](sc::Engine& e) { game::buildBootScene(e, adSettings); });
        engine.scenes().add("Splash", [this](sc::Engine& e) { game::buildSplashScene(e, settings); });
        engine.scenes().add("MainMenu", [this](sc::Engine& e) { game::buildMainMenuScene(e, settings, roster); });
        for (int m = 1; m <= 5; ++m)
            engine.scenes().add("mode" + std::to_string(m), [](sc::Engine& e) {
                e.create("Arena").add<ArenaMarker>();
                game::createAudioScript(e);
            });
        engine.scenes().add("Home", [](sc::Engine& e) { e.create("HomeMarker"); });
    }

    // Boots with consent saved, lets the network start and fill, then opens the menu scene
    // directly (skipping the splash's delay).
    void openMenu() {
        boot();
        engine.scenes().load("MainMenu");
        engine.frame();
        engine.frame();
    }

    // Loads the menu scene again (the advertising manager stays).
    void reloadMenu() {
        engine.scenes().load("MainMenu");
        engine.frame();
        engine.frame();
    }

    // Closes any advert on screen and waits until an interstitial and a rewarded advert
    // are ready again.
    void settleAds() {
        while (sim->shown()) sim->closeShown();
        runUntil([&] {
            game::AdManager* m = game::AdManager::Instance().get();
            return m && m->interstitial && m->interstitial->canShowAd() && m->IsRewardedAvailable();
        });
    }

    void boot() {
        prefs.setInt(game::keys::consentShown, 1);
        prefs.setInt(game::keys::consent, 1);
        engine.scenes().load(0);
        engine.frame();
        engine.frame();
        runUntil([&] {
            game::AdManager* m = game::AdManager::Instance().get();
            return m && m->interstitial && m->rewardedAd;
        });
    }

    void runUntil(const std::function<bool()>& done, double maxSeconds = 60) {
        double start = engine.time().unscaledTime();
        while (!done() && engine.time().unscaledTime() - start < maxSeconds) engine.frame();
        ASSERT_TRUE(done()) << "condition not reached within " << maxSeconds << " s";
    }
    void seconds(double s) { engine.advance(s); }

    sc::Object& obj(const std::string& path) {
        sc::Object* o = engine.find(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    bool shown(const std::string& path) { return obj(path).activeInHierarchy(); }
    bool activeSelf(const std::string& path) { return obj(path).activeSelf(); }
    template <class T>
    T& comp(const std::string& path) {
        T* c = obj(path).get<T>();
        if (!c) throw std::runtime_error("no such component at " + path);
        return *c;
    }
    // Presses a control as a player would; fails the test when it cannot be pressed.
    void tap(const std::string& path) {
        sc::Button& b = comp<sc::Button>(path);
        std::string why = b.whyNotClickable();
        ASSERT_TRUE(why.empty()) << why;
        b.click();
    }
    std::string text(const std::string& path) { return comp<sc::Text>(path).text; }

    size_t soundMark() { return engine.audio().mark(); }
    int played(const std::string& clip, size_t mark) {
        int n = 0;
        for (auto& p : engine.audio().since(mark)) n += p.clip == clip;
        return n;
    }
    std::vector<std::string> clips(size_t mark) {
        std::vector<std::string> out;
        for (auto& p : engine.audio().since(mark)) out.push_back(p.clip);
        return out;
    }
    // The full-screen advert on screen, if any.
    bool advertShowing(sc::AdSimKind kind) {
        auto s = sim->shown();
        return s && s->kind == kind;
    }

    sc::MemoryPrefs prefs;
    sc::FakeClock clock;
    game::FrontendSettings settings;
    game::CarRoster roster;
    game::AdSettings adSettings;
    sc::Engine engine;
    std::shared_ptr<sc::AdSim> sim;
};

}  // namespace fetest
