/*
 * Checks two scene hooks against a simulated ad network: panels that request and hide a rectangle
 * as they are switched on and off, and a demo component whose methods are compared with calls on
 * the ad manager. The panel tests share a fixture that creates two inactive panels while the world
 * boots; each test then toggles them, advances simulated time and reads back views, requests and
 * log lines. The demo test performs each operation in one world and its manager counterpart in a
 * second, then compares the two recordings.
 */
#include <gtest/gtest.h>

#include "ads/ad_hooks.hpp"
#include "ads_world.hpp"

namespace {

using adtest::AdsWorld;
using sc::AdSimKind;
using sc::FillPolicy;

struct RectanglePanels : ::testing::Test {
    AdsWorld w;
    // Null until SetUp has run: the scene callback assigns both during bootReady.
    sc::Object* a = nullptr;
    sc::Object* b = nullptr;
    void SetUp() override {
        // Has to be set before bootReady, because the panels are created while that call runs.
        w.nextScene = [this](sc::Engine& e) {
            a = &e.create("PanelA");
            a->add<game::ShowHideRectangleAds>();
            // Left inactive so that the test's own setActive(true) makes the first request; the
            // total of 2 requests after two openings relies on this.
            a->setActive(false);
            b = &e.create("PanelB");
            b->add<game::ShowHideRectangleAds>();
            b->setActive(false);
        };
        w.bootReady();
    }
};

TEST_F(RectanglePanels, ReopeningAPanelLeavesOneFreshlyLoadedRectangle) {
    a->setActive(true);
    w.seconds(1);
    ASSERT_EQ(w.views(AdSimKind::Rectangle).size(), 1u);
    // The id tells a replaced view from a reused one, as the count is 1 either way.
    uint64_t first = w.views(AdSimKind::Rectangle)[0].id;
    EXPECT_TRUE(w.views(AdSimKind::Rectangle)[0].visible());
    EXPECT_EQ(w.views(AdSimKind::Rectangle)[0].position, sc::AdPosition::BottomLeft);

    a->setActive(false);
    ASSERT_EQ(w.views(AdSimKind::Rectangle).size(), 1u);
    EXPECT_FALSE(w.views(AdSimKind::Rectangle)[0].visible()) << "hidden, not destroyed";
    a->setActive(true);
    auto views = w.views(AdSimKind::Rectangle);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_NE(views[0].id, first);
    // Reopening starts a fresh load inside setActive itself, so the new view exists but has no
    // advert until the network has answered.
    EXPECT_FALSE(views[0].loaded);
    w.seconds(1);
    EXPECT_TRUE(w.views(AdSimKind::Rectangle)[0].visible());
    EXPECT_EQ(w.requests(AdSimKind::Rectangle).size(), 2u);
}

TEST_F(RectanglePanels, ClosingOnePanelHidesTheRectangleForBoth) {
    a->setActive(true);
    b->setActive(true);
    w.seconds(1);
    ASSERT_EQ(w.views(AdSimKind::Rectangle).size(), 1u);
    a->setActive(false);
    EXPECT_FALSE(w.views(AdSimKind::Rectangle)[0].visible());
    // The panels share one view and closing either hides it, even though the other is still open.
    EXPECT_TRUE(b->activeInHierarchy());
}

TEST_F(RectanglePanels, ALoadFailureIsOnlyLoggedUntilThePanelOpensAgain) {
    w.sim->setLoadPolicy(AdSimKind::Rectangle, FillPolicy::never());
    a->setActive(true);
    // Far longer than the 64 second cap on the other kinds' back-off, so a single request here
    // rules out a delayed retry.
    w.seconds(300);
    EXPECT_EQ(w.requests(AdSimKind::Rectangle).size(), 1u);
    EXPECT_EQ(w.logCount("Rectangle ad failed to load with error: No fill."), 1u);
    EXPECT_EQ(w.logCount("HandleFailedToReceiveAd event received with message: No fill."), 1u);
    EXPECT_FALSE(w.views(AdSimKind::Rectangle).at(0).visible());
    a->setActive(false);
    a->setActive(true);
    EXPECT_EQ(w.requests(AdSimKind::Rectangle).size(), 2u);
}

TEST(DemoADS, EveryOperationDoesWhatTheManagerOperationItNamesDoes) {
    struct Case {
        const char* name;
        // A member pointer, so that one loop can call each operation on a component made in its
        // own world.
        void (game::DemoADS::*op)();
        std::function<void(game::AdManager&)> same;
    };
    const Case cases[] = {
        {"RequestBannerAd", &game::DemoADS::RequestBannerAd, [](game::AdManager& m) { m.RequestBannerAdMainMenu(); }},
        {"RequestInterstial", &game::DemoADS::RequestInterstial, [](game::AdManager& m) { m.RequestInterstitial(); }},
        {"ShowInterstial", &game::DemoADS::ShowInterstial, [](game::AdManager& m) { m.ShowInterstitial(); }},
        {"RequestRewarded", &game::DemoADS::RequestRewarded, [](game::AdManager& m) { m.CreateAndLoadRewardedAd(); }},
        {"ShowRewarded", &game::DemoADS::ShowRewarded, [](game::AdManager& m) { m.ShowRewardedAd(); }},
        {"ShowRecatngle", &game::DemoADS::ShowRecatngle, [](game::AdManager& m) { m.RequestRectangleAd(); }},
    };
    // The demo button and the manager operation must leave the network, the screen and the
    // toast in the same state. The rewarded kind never fills, so ShowRewarded meets the toast.
    auto observe = [](AdsWorld& w) {
        // Built in a fixed order from kinds, unit ids and toast texts. View ids and times are left
        // out, so the two runs are compared by outcome only.
        std::vector<std::string> seen;
        for (auto& r : w.sim->requests()) seen.push_back(std::string(sc::toString(r.kind)) + ":" + r.unitId);
        for (auto& v : w.sim->views()) seen.push_back(std::string("view:") + v.unitId);
        if (auto s = w.sim->shown()) seen.push_back(std::string("shown:") + s->unitId);
        for (auto& t : w.engine.toast().shown()) seen.push_back("toast:" + t.text);
        return seen;
    };
    // The manager is process-wide, so the two runs happen one after the other.
    auto run = [&](const std::function<void(AdsWorld&)>& act) {
        AdsWorld w;
        // Set before booting, because start-up already sends the first rewarded load.
        w.sim->setLoadPolicy(AdSimKind::Rewarded, FillPolicy::never());
        w.bootReady();
        // Guards against an empty comparison: two runs that both did nothing would be equal too. A
        // banner request, for example, replaces a view but still adds one request line.
        size_t before = observe(w).size();
        act(w);
        auto seen = observe(w);
        EXPECT_NE(seen.size(), before) << "the operation had a visible effect";
        return seen;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto viaDemo = run([&](AdsWorld& w) {
            auto& demo = w.engine.create("DemoButtons").add<game::DemoADS>();
            (demo.*c.op)();
        });
        auto viaManager = run([&](AdsWorld& w) { c.same(w.manager()); });
        EXPECT_EQ(viaDemo, viaManager);
    }
}

}  // namespace
