// Loading the boot scene again (a restart through build index 0) must not pile up
// advertising managers and the adverts they hold.
#include <gtest/gtest.h>

#include <algorithm>

#include "backends/adsim/ad_sim.hpp"
#include "core/pref_keys.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "host/game_host.hpp"

namespace {

// Each load must leave no more adverts held than the first did, so the test takes a baseline after
// one load and compares it with the state after nine more.
TEST(BootReload, TenLoadsOfTheBootSceneHoldWhatOneLoadHolds) {
    sc::MemoryPrefs prefs;
    prefs.setInt(game::keys::consentShown, 1);
    prefs.setInt(game::keys::consent, 1);
    game::GameOptions options;
    options.prefsOverride = &prefs;
    options.fakeClockStart = sc::SystemTime{};
    options.culture = "en-US";
    game::GameHost host(options);
    sc::Engine& engine = host.engine();
    host.start();

    // Destroyed adverts are filtered out by stage, so this counts just the ones still held.
    const auto held = [&] {
        const auto adverts = host.adSim().adverts();
        return std::count_if(adverts.begin(), adverts.end(), [](const sc::AdvertState& a) {
            return a.stage != sc::AdvertState::Stage::Destroyed;
        });
    };
    const auto visibleViews = [&] {
        const auto views = host.adSim().views();
        return std::count_if(views.begin(), views.end(), [](const sc::BannerViewState& v) { return v.visible(); });
    };
    // The baseline gets the same 600 frames as each reload below, and it must be above zero or the
    // equality at the end would prove nothing.
    engine.runFrames(600);
    const auto heldAfterOne = held();
    ASSERT_GT(heldAfterOne, 0);
    ASSERT_EQ(visibleViews(), 1);

    for (int load = 0; load < 9; ++load) {
        engine.scenes().load("Boot");
        engine.runFrames(600);
    }
    EXPECT_EQ(visibleViews(), 1) << "at most one banner view";
    EXPECT_EQ(held(), heldAfterOne);
    // This counts hidden views as well, so one may remain beside the visible one.
    EXPECT_EQ(host.adSim().views().size() <= 2, true) << host.adSim().views().size() << " views exist";
}

}  // namespace
