#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/shipped_screens.hpp"
#include "ads/ad_manager.hpp"
#include "ads/ad_settings.hpp"
#include "backends/adsim/ad_sim.hpp"
#include "core/pref_keys.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"
#include "scenes/boot_scene.hpp"

namespace adtest {

// Frame time and latencies are powers of two, so every game and real time in these tests
// is exact and a delay can be compared with ==.
inline constexpr float kFrame = 0.125f;
inline constexpr double kLatency = 0.25;
// From a load going out to the retry timer being set: the network's answer (two frames)
// plus the frame the manager's bookkeeping waits for the dispatcher.
inline constexpr double kAnswerToRetry = kLatency + kFrame;

inline sc::AdSimConfig simConfig() {
    sc::AdSimConfig c;
    c.initLatency = kLatency;
    c.loadLatency = kLatency;
    return c;
}

// Distinct ids for every list, so rotation is visible; real (not test) ids in use.
inline game::AdSettings rotationSettings() {
    game::AdSettings s;
    s.privacyPolicyLink = "https://stuntcar.example.org/privacy";
    s.screenOrientation = sc::ScreenOrientation::LandscapeLeft;
    s.appOpenAdIds = {"app-0", "app-1"};
    s.bannerAdIds = {"banner-menu", "banner-level"};
    s.interstitalAdIds = {"int-0", "int-1", "int-2"};
    s.rewardedAdIds = {"rew-0", "rew-1"};
    s.rectangleAdId = "rect-0";
    s.bannerAdPositionMainMenu = sc::AdPosition::Bottom;
    s.gamePlayBannerAdPosition = sc::AdPosition::Top;
    s.rectangleAdPosition = sc::AdPosition::BottomLeft;
    s.useTestAds = false;
    return s;
}

// Records when its object is switched on, so a test can tell a panel was never shown.
class ActivationProbe : public sc::Behaviour {
public:
    int* enabledCount = nullptr;

protected:
    void onEnabled() override {
        if (enabledCount) ++*enabledCount;
    }
};

// A headless run of the game's first scenes: the boot scene at build index 0 and a
// placeholder at build index 1, on an in-memory store, a fake clock and the simulated
// network. Saved settings can be shared between runs to model a later start.
class AdsWorld {
public:
    explicit AdsWorld(game::AdSettings settings = rotationSettings(), sc::AdSimConfig config = simConfig(),
                      std::shared_ptr<sc::MemoryPrefs> savedPrefs = nullptr)
        : prefs(savedPrefs ? std::move(savedPrefs) : std::make_shared<sc::MemoryPrefs>()),
          clock(sc::SystemTime{std::chrono::seconds{1718463845}}, std::chrono::hours{2}),
          settings_(std::move(settings)),
          engine(sc::EngineConfig{kFrame, 7, prefs.get(), &clock, sc::Culture::byName("en-US")}) {
        sc::test::provideShippedScreens(engine);
        game::AdManager::consent = false;  // a fresh process
        sim = sc::installAdSim(engine, config);
        engine.scenes().add("Boot", [this](sc::Engine& e) {
            game::buildBootScene(e, settings_);
            if (sc::Object* d = e.find(game::boot_paths::kConsentDialog))
                d->add<ActivationProbe>().enabledCount = &dialogShown;
        });
        engine.scenes().add("Next", [this](sc::Engine& e) {
            e.create("NextSceneMarker");
            if (nextScene) nextScene(e);
        });
    }

    // Loads the boot scene and runs its first frames: the manager has started.
    void boot() {
        engine.scenes().load(0);
        engine.frame();  // the boot scene loads
        engine.frame();  // the manager starts: dialog or replay
    }

    // A later start that replays `accepted` without asking.
    void bootAnswered(bool accepted) {
        prefs->setInt(game::keys::consentShown, 1);
        prefs->setInt(game::keys::consent, accepted ? 1 : 0);
        boot();
    }

    // Boots with the answer saved and runs until the SDK has started and its first loads
    // have been answered and booked.
    void bootReady(bool accepted = true) {
        bootAnswered(accepted);
        runUntil([&] { return sim->initialized(); });
        engine.advance(kLatency + 2 * kFrame);
    }

    game::AdManager& manager() { return *game::AdManager::Instance().get(); }

    void runUntil(const std::function<bool()>& done, double maxSeconds = 4000) {
        double start = engine.time().unscaledTime();
        while (!done() && engine.time().unscaledTime() - start < maxSeconds) engine.frame();
    }
    void seconds(double s) { engine.advance(s); }

    std::vector<sc::ReceivedRequest> requests(sc::AdSimKind kind) const { return sim->requestsOf(kind); }
    std::vector<std::string> unitIds(sc::AdSimKind kind) const {
        std::vector<std::string> out;
        for (auto& r : sim->requestsOf(kind)) out.push_back(r.unitId);
        return out;
    }
    std::vector<sc::BannerViewState> views(sc::AdSimKind kind) const {
        std::vector<sc::BannerViewState> out;
        for (auto& v : sim->views())
            if (v.kind == kind) out.push_back(v);
        return out;
    }
    size_t logCount(std::string_view text, size_t from = 0) { return engine.log().count(text, from); }

    // Declared before the engine: its scenes point at them until it is torn down.
    std::shared_ptr<sc::MemoryPrefs> prefs;
    sc::FakeClock clock;
    game::AdSettings settings_;
    int dialogShown = 0;
    std::function<void(sc::Engine&)> nextScene;
    sc::Engine engine;
    std::shared_ptr<sc::AdSim> sim;
};

}  // namespace adtest
