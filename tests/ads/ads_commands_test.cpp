/*
 * Drives the simulated advertising network through its automation commands, JSON in and JSON out.
 * ads.policy steers later loads and the cap, ads.state reports what the simulator holds, and
 * ads.close and ads.reward act on the full-screen advert being shown. The tests send a command
 * through run(), or through refusal() when an error is expected, and check the reply, the
 * simulator or both. Loads still need engine time to pass before they are answered.
 */
#include <gtest/gtest.h>

#include "backends/adsim/ad_sim.hpp"
#include "backends/adsim/ads_commands.hpp"
#include "support/test_engine.hpp"

namespace {

using sc::Json;

// Declaration order matters: the simulator is installed in the engine, and the commands are then
// registered against that simulator, so each member is built after what it uses and destroyed
// before it.
struct AdsCommands : ::testing::Test {
    sc::test::TestEngine t{1, 0.125f};
    std::shared_ptr<sc::AdSim> sim = sc::installAdSim(t.engine);
    sc::AutomationCommands commands;
    AdsCommands() { sc::registerAdsCommands(commands, *sim); }

    Json run(const std::string& name, Json request = Json::object()) {
        const auto* handler = commands.find(name);
        EXPECT_NE(handler, nullptr) << name;
        request["cmd"] = name;
        return (*handler)(request);
    }
    // Turns the error into text the caller can search. Other exception types are not caught and
    // fail the test.
    std::string refusal(const std::string& name, Json request) {
        try {
            run(name, std::move(request));
        } catch (const sc::AutomationError& e) {
            return e.what();
        }
        return "";
    }
    std::shared_ptr<sc::RewardedAd> loadRewarded() {
        std::shared_ptr<sc::RewardedAd> ad;
        sim->loadRewarded("r", sc::AdRequest{}.addExtra("npa", "1"), [&](auto a, auto) { ad = a; });
        // The answer must come within this second: the callback writes to the local ad by
        // reference, which is gone once the function returns.
        t.engine.advance(1);
        return ad;
    }
};

TEST_F(AdsCommands, PolicySteersLoadsByKindAndUnitId) {
    Json reply = run("ads.policy", {{"kind", "interstitial"}, {"load", "FFS"}, {"error", "Timeout."}});
    ASSERT_EQ(reply["policies"].size(), 1u);
    EXPECT_EQ(reply["policies"][0]["target"], "kind:interstitial");
    EXPECT_EQ(reply["policies"][0]["policy"], "script:FFS");
    run("ads.policy", {{"unitId", "u2"}, {"load", "always"}, {"show", 0}});

    std::vector<std::string> answers;
    // The script belongs to the kind, and u2's own policy answers without using a letter: u1 gets
    // F, u2 its always, u1 the second F, and the last u1 the S, which gives an advert.
    for (const char* unit : {"u1", "u2", "u1", "u1"}) {
        sim->loadInterstitial(unit, {}, [&](auto ad, auto err) { answers.push_back(ad ? "ad" : err->message); });
        t.engine.advance(1);
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"Timeout.", "ad", "Timeout.", "ad"}));

    reply = run("ads.policy", {{"reset", true}, {"loadLatency", 2}});
    EXPECT_TRUE(reply["policies"].empty());
    EXPECT_EQ(reply["loadLatency"], 2);
}

TEST_F(AdsCommands, PolicySetsAndLiftsTheFrequencyCapAndStateShowsIt) {
    Json reply = run("ads.policy", {{"cap", {{"interstitialSeconds", 180}, {"quietStartSeconds", 120}}}});
    EXPECT_EQ(reply["cap"]["interstitialSeconds"], 180);
    EXPECT_EQ(reply["cap"]["endsAt"], 120);
    sim->loadInterstitial("i", {}, [](auto, auto) {});
    // Longer than the load latency, so the pending outcome below is the cap's doing.
    t.engine.advance(1);
    Json state = run("ads.state");
    EXPECT_EQ(state["cap"]["heldLoads"], 1);
    EXPECT_EQ(state["cap"]["lastInterstitialShownAt"], nullptr);
    EXPECT_EQ(state["requests"][0]["outcome"], "pending");
    run("ads.policy", {{"cap", {{"quietStartSeconds", 0}}}});
    EXPECT_EQ(sim->config().interstitialCapSeconds, 180) << "the part left out stays";
    run("ads.policy", {{"cap", 0}});
    EXPECT_EQ(sim->config().interstitialCapSeconds, 0);
    // More than one 0.125 s frame, so the load freed by lifting the cap is answered.
    t.engine.advance(0.2);
    EXPECT_EQ(run("ads.state")["requests"][0]["outcome"], "filled");
    for (const Json& bad : {Json(180), Json("off"), Json{{"interstitialSeconds", -5}}, Json{{"everySeconds", 5}}})
        EXPECT_NE(refusal("ads.policy", {{"cap", bad}}).find("cap"), std::string::npos) << bad.dump();
}

TEST_F(AdsCommands, PolicyRefusesBadRequestsAndChangesNothing) {
    struct Case {
        Json request;
        const char* message;
    };
    const Case cases[] = {
        {{{"kind", "popup"}, {"load", "never"}}, "kind: expected banner"},
        {{{"kind", "banner"}, {"unitId", "x"}, {"load", "never"}}, "not both"},
        {{{"load", "never"}}, "need a kind or a unitId"},
        {{{"kind", "banner"}}, "give load, show or both"},
        {{{"kind", "banner"}, {"load", "often"}}, "load: expected always, never"},
        {{{"kind", "banner"}, {"load", "never"}, {"show", 3}}, "show: a fill rate is a number from 0 to 1"},
        {{{"unitId", ""}, {"load", "never"}}, "unitId: expected a non-empty text"},
        {{{"kind", "banner"}, {"load", "never"}, {"loadLatency", -1}}, "loadLatency: expected seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.dump());
        EXPECT_NE(refusal("ads.policy", c.request).find(c.message), std::string::npos) << refusal("ads.policy", c.request);
    }
    // Some cases pair a valid load policy with a bad value elsewhere, such as loadLatency -1.
    // Nothing may have been stored from those, so the whole request has to be checked before any
    // part is applied.
    EXPECT_TRUE(sim->policies().empty());
    EXPECT_EQ(sim->config().loadLatency, sc::AdSimConfig{}.loadLatency);
}

TEST_F(AdsCommands, StateListsViewsAdvertsAndRequestsWithTheirExtras) {
    auto view = sim->createBannerView("menu", sc::AdSize::banner(), sc::AdPosition::Bottom);
    view->loadAd({});
    auto ad = loadRewarded();
    Json s = run("ads.state");
    ASSERT_EQ(s["views"].size(), 1u);
    EXPECT_EQ(s["views"][0]["unitId"], "menu");
    EXPECT_EQ(s["views"][0]["position"], "Bottom");
    EXPECT_EQ(s["views"][0]["visible"], true);
    EXPECT_EQ(s["views"][0]["rect"]["y"], 670);
    ASSERT_EQ(s["adverts"].size(), 1u);
    EXPECT_EQ(s["adverts"][0]["kind"], "rewarded");
    EXPECT_EQ(s["adverts"][0]["canShow"], true);
    ASSERT_EQ(s["requests"].size(), 2u);
    EXPECT_TRUE(s["requests"][0]["extras"].empty());
    EXPECT_EQ(s["requests"][1]["extras"]["npa"], "1");
    EXPECT_EQ(s["requests"][1]["outcome"], "filled");
    EXPECT_TRUE(s["shown"].is_null());
    // since is inclusive: of records 1 and 2, asking from 2 returns one.
    EXPECT_EQ(run("ads.state", {{"since", 2}})["requests"].size(), 1u);
    EXPECT_EQ(s["requestCount"], 2);
    EXPECT_EQ(s["requestsDropped"], 0);
}

TEST_F(AdsCommands, StateSaysHowManyOldRequestsWereDropped) {
    sim->config().requestLogLimit = 3;
    for (int i = 0; i < 5; ++i) sim->loadInterstitial("u" + std::to_string(i + 1), {}, [](auto, auto) {});
    t.engine.advance(1);
    Json s = run("ads.state");
    EXPECT_EQ(s["requestCount"], 5);
    // Five loads against a limit of three drop records 1 and 2, so the list begins at seq 3, which
    // is u3.
    EXPECT_EQ(s["requestsDropped"], 2);
    ASSERT_EQ(s["requests"].size(), 3u);
    EXPECT_EQ(s["requests"][0]["seq"], 3);
    EXPECT_EQ(s["requests"][0]["unitId"], "u3");
    EXPECT_EQ(s["requests"][0]["outcome"], "filled");
    // since: a seq already dropped gives what is kept; one past the end gives nothing.
    EXPECT_EQ(run("ads.state", {{"since", 1}})["requests"].size(), 3u);
    EXPECT_EQ(run("ads.state", {{"since", 5}})["requests"].size(), 1u);
    EXPECT_EQ(run("ads.state", {{"since", 6}})["requests"].size(), 0u);
}

TEST_F(AdsCommands, CloseAndRewardActOnTheShownAdvert) {
    EXPECT_NE(refusal("ads.close", {}).find("no full-screen advert is shown"), std::string::npos);
    EXPECT_NE(refusal("ads.reward", {}).find("no full-screen advert is shown"), std::string::npos);

    auto ad = loadRewarded();
    int rewards = 0, closes = 0;
    ad->onAdFullScreenContentClosed.add([&] { ++closes; });
    ad->show([&](const sc::Reward&) { ++rewards; });
    EXPECT_EQ(run("ads.state")["shown"]["kind"], "rewarded");
    Json reply = run("ads.reward");
    EXPECT_EQ(reply["rewarded"], true);
    EXPECT_EQ(rewards, 1);
    // Granting leaves the advert on screen, so a second ads.reward still finds it and is refused
    // because it has paid, not because nothing is shown.
    EXPECT_NE(refusal("ads.reward", {}).find("already granted"), std::string::npos);
    EXPECT_EQ(run("ads.close")["closed"]["kind"], "rewarded");
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(run("ads.state")["shown"].is_null());

    std::shared_ptr<sc::InterstitialAd> inter;
    sim->loadInterstitial("i", {}, [&](auto a, auto) { inter = a; });
    t.engine.advance(1);
    inter->show();
    // An interstitial is on screen, so the refusal is about its kind.
    EXPECT_NE(refusal("ads.reward", {}).find("not rewarded"), std::string::npos);
    auto second = loadRewarded();
    EXPECT_TRUE(run("ads.close", {}).contains("closed"));
}

TEST_F(AdsCommands, RewardCanCloseInTheSameStep) {
    auto ad = loadRewarded();
    ad->show([](const sc::Reward&) {});
    // Without close the advert would stay up, as in the test above; with it one command both pays
    // and clears the screen.
    Json reply = run("ads.reward", {{"close", true}});
    EXPECT_EQ(reply["closed"], true);
    EXPECT_FALSE(sim->shown());
}

}  // namespace
