/*
 * Exercises the simulated advertising network with a test engine in place of a game. The policy
 * tests work on FillPolicy alone: parsing, scripted answers and seeded rates. The fixture tests
 * install an AdSim, ask it for adverts or banner views, step the engine so that queued answers are
 * delivered, then read what the callbacks received and what the simulator recorded. Loads are not
 * answered until frames run, so enough of them must pass before an advert is used. The last test
 * lets handles outlive the engine.
 */
#include <gtest/gtest.h>

#include "backends/adsim/ad_sim.hpp"
#include "support/test_engine.hpp"

namespace {

using sc::AdSimKind;
using sc::FillPolicy;

TEST(FillPolicy, ParsesEveryFormAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        const char* canonical;
    };
    // The canonical column is what describe() must give back: a bare number becomes rate:, a bare
    // run of letters becomes script:, and letter case is normalised, so script:sfn reads back as
    // script:SFN. Among the refusals, 1.5 and -0.1 lie outside 0 to 1, and FFX has a letter that
    // is not F, N or S.
    const Case cases[] = {
        {"always", true, "always"},   {"NEVER", true, "never"},         {"0.25", true, "rate:0.25"},
        {"rate:1", true, "rate:1"},   {"rate:0", true, "rate:0"},       {"FFFS", true, "script:FFFS"},
        {"script:sfn", true, "script:SFN"}, {"", false, ""},            {"rate:1.5", false, ""},
        {"-0.1", false, ""},          {"FFX", false, ""},               {"sometimes", false, ""},
        {"rate:abc", false, ""},      {"script:", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        auto p = FillPolicy::parse(c.text, &why);
        ASSERT_EQ(p.has_value(), c.ok) << why;
        if (p) {
            EXPECT_EQ(p->describe(), c.canonical);
            EXPECT_TRUE(FillPolicy::parse(p->describe()).has_value()) << "describe() reads back";
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(FillPolicy, AScriptAnswersInOrderAndItsLastLetterHolds) {
    sc::Random random(1);
    // Read one letter per call: F fails, F fails, N is empty, S fills. Calls five and six are past
    // the end and repeat the S.
    auto p = FillPolicy::script("FFNS");
    using A = FillPolicy::Answer;
    std::vector<A> got;
    for (int i = 0; i < 6; ++i) got.push_back(p.next(random));
    EXPECT_EQ(got, (std::vector<A>{A::Fail, A::Fail, A::Empty, A::Fill, A::Fill, A::Fill}));
}

TEST(FillPolicy, ARateIsReproducibleFromTheSeedAndNearItsValue) {
    auto draw = [](uint64_t seed) {
        sc::Random random(seed);
        auto p = FillPolicy::rate(0.3);
        std::string s;
        for (int i = 0; i < 2000; ++i) s += p.next(random) == FillPolicy::Answer::Fill ? 'S' : 'F';
        return s;
    };
    std::string a = draw(5);
    EXPECT_EQ(a, draw(5));
    EXPECT_NE(a, draw(6));
    // At 0.3, 2000 draws should fill about 600 times with a standard deviation near 20, so limits
    // 100 either side leave wide room, and the fixed seed makes the count the same on each run.
    auto fills = std::count(a.begin(), a.end(), 'S');
    EXPECT_GT(fills, 500);
    EXPECT_LT(fills, 700);
}

// Time moves in frames of 0.125 s, a value that binary floating point holds exactly, as it does
// the latencies set here: 0.25 s is two frames and 0.5 s is four. That is why tests can compare
// times with plain equality.
struct AdSimTest : ::testing::Test {
    sc::test::TestEngine t{1, 0.125f};
    std::shared_ptr<sc::AdSim> sim;
    AdSimTest() {
        sc::AdSimConfig c;
        c.initLatency = 0.5;
        c.loadLatency = 0.25;
        sim = sc::installAdSim(t.engine, c);
    }
    double now() { return t.engine.time().unscaledTime(); }

    // calls tells an unanswered load from one answered with neither advert nor error, and at stays
    // at -1 until an answer comes.
    struct Loaded {
        std::shared_ptr<sc::InterstitialAd> ad;
        std::optional<sc::AdError> error;
        int calls = 0;
        double at = -1;
    };
    std::shared_ptr<Loaded> loadInterstitial(const std::string& unit, sc::AdRequest request = {}) {
        auto out = std::make_shared<Loaded>();
        // The callback shares ownership of the record, so an answer arriving in a later frame has
        // somewhere to write even if the test has let go of its copy.
        sim->loadInterstitial(unit, request, [this, out](auto ad, auto error) {
            out->ad = ad;
            out->error = error;
            ++out->calls;
            out->at = now();
        });
        return out;
    }
};

TEST_F(AdSimTest, InitialisationAndLoadsAnswerAfterTheirLatencyAtAFrameBoundary) {
    double initAt = -1;
    sim->initialize([&](const sc::AdInitStatus&) { initAt = now(); });
    auto loaded = loadInterstitial("u1");
    EXPECT_EQ(loaded->calls, 0) << "never inside the call";
    t.engine.runFrames(8);
    EXPECT_EQ(initAt, 0.5);
    // The load was asked for second but answers first, at 0.25 s against 0.5 s, so loads do not
    // wait for initialisation.
    EXPECT_EQ(loaded->at, 0.25);
    EXPECT_EQ(loaded->calls, 1);
    ASSERT_TRUE(loaded->ad);
    EXPECT_TRUE(loaded->ad->canShowAd());
    EXPECT_TRUE(sim->initialized());
}

// The network's frequency cap: an interstitial load inside it is held, unanswered (so the
// game sees neither a failure nor a fill), and answered when the cap ends; a rewarded load
// is never held.
TEST_F(AdSimTest, TheFrequencyCapHoldsInterstitialLoadsUntilItEndsAndNeverRewardedOnes) {
    sim->config().quietStartSeconds = 120;
    sim->config().interstitialCapSeconds = 180;
    auto first = loadInterstitial("i");
    std::shared_ptr<sc::RewardedAd> rewarded;
    double rewardedAt = -1;
    sim->loadRewarded("r", {}, [&](auto ad, auto) { rewarded = ad, rewardedAt = now(); });
    t.engine.advance(10);
    EXPECT_EQ(first->calls, 0) << "held in the run's quiet start";
    EXPECT_EQ(sim->heldByCap(), 1u);
    EXPECT_EQ(sim->interstitialCapEnds(), 120);
    EXPECT_EQ(rewardedAt, 0.25) << "the player's own video is never capped";
    // 10 + 115 passes the 120 s mark. The load latency ran out long before, so the answer comes in
    // the frame at which the quiet start ends, exactly 120.
    t.engine.advance(115);
    ASSERT_EQ(first->calls, 1);
    EXPECT_EQ(first->at, 120);
    EXPECT_FALSE(first->error);
    EXPECT_EQ(sim->requests().front().outcome, sc::ReceivedRequest::Outcome::Filled);

    first->ad->show();
    const double shownAt = now();
    sim->closeShown();
    auto second = loadInterstitial("i");
    // 170 s after the show is still inside the 180 s cap; the next 20 s cross its end. The
    // tolerance below allows the answer to come one frame late, plus rounding.
    t.engine.advance(170);
    EXPECT_EQ(second->calls, 0) << "one per 180 s";
    EXPECT_EQ(sim->lastInterstitialShownAt(), shownAt);
    t.engine.advance(20);
    ASSERT_EQ(second->calls, 1);
    EXPECT_NEAR(second->at, shownAt + 180, 0.125 + 1e-9);

    // Lifted (ads.policy, --ads-cap 0): held loads are answered at the next frame.
    second->ad->show();
    sim->closeShown();
    auto third = loadInterstitial("i");
    // One second outlasts the load latency, which leaves the cap as the only thing holding this
    // load, so a single frame is enough once both limits are zero.
    t.engine.advance(1);
    EXPECT_EQ(third->calls, 0);
    sim->config().interstitialCapSeconds = sim->config().quietStartSeconds = 0;
    t.engine.runFrames(1);
    EXPECT_EQ(third->calls, 1);
    EXPECT_EQ(sim->interstitialCapEnds(), 0);
}

TEST_F(AdSimTest, EveryRequestIsRecordedWithItsUnitIdExtrasAndOutcome) {
    sim->setLoadPolicy("bad", FillPolicy::never());
    loadInterstitial("good", sc::AdRequest{}.addExtra("npa", "1"));
    loadInterstitial("bad", sc::AdRequest{}.addExtra("npa", "0"));
    auto view = sim->createBannerView("b", sc::AdSize::banner(), sc::AdPosition::Top);
    view->loadAd({});
    t.engine.runFrames(3);
    auto& r = sim->requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].unitId, "good");
    EXPECT_EQ(r[0].extras, (std::map<std::string, std::string>{{"npa", "1"}}));
    EXPECT_EQ(r[0].outcome, sc::ReceivedRequest::Outcome::Filled);
    EXPECT_EQ(r[1].outcome, sc::ReceivedRequest::Outcome::Failed);
    EXPECT_EQ(r[2].kind, AdSimKind::Banner);
    EXPECT_TRUE(r[2].extras.empty());
}

TEST_F(AdSimTest, TheRequestLogKeepsTheMostRecentRecordsWithTheirSeqAndOutcomes) {
    sim->config().requestLogLimit = 4;
    sim->setLoadPolicy("bad", FillPolicy::never());
    // Ten loads in one frame: all pending when the oldest six records are dropped.
    std::vector<std::shared_ptr<Loaded>> loads;
    // Even i asks for good and odd i for bad, and seq counts from 1, so i = 6 is record 7. With a
    // limit of 4, records 7 to 10 are kept, and in those checks an odd seq means good.
    for (int i = 0; i < 10; ++i) loads.push_back(loadInterstitial(i % 2 ? "bad" : "good"));
    t.engine.runFrames(3);
    for (size_t i = 0; i < loads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loads[i]->calls, 1) << "a dropped record still gets its answer";
        EXPECT_EQ(loads[i]->ad != nullptr, i % 2 == 0);
    }
    auto& r = sim->requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(sim->requestCount(), 10u);
    EXPECT_EQ(sim->droppedRequests(), 6u);
    for (size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].seq, 7 + i);
        EXPECT_EQ(r[i].unitId, (7 + i) % 2 ? "good" : "bad");
        EXPECT_EQ(r[i].outcome, (7 + i) % 2 ? sc::ReceivedRequest::Outcome::Filled : sc::ReceivedRequest::Outcome::Failed);
    }
    // A banner destroyed before its answer marks its own record, not a neighbour's.
    auto view = sim->createBannerView("b", sc::AdSize::banner(), sc::AdPosition::Top);
    view->loadAd({});
    loadInterstitial("good");
    view->destroy();
    t.engine.runFrames(3);
    ASSERT_EQ(r.size(), 4u);
    // The banner took seq 11 and the interstitial 12, so the log now holds 9 to 12 and index 2 is
    // the banner.
    EXPECT_EQ(r[2].seq, 11u);
    EXPECT_EQ(r[2].outcome, sc::ReceivedRequest::Outcome::Cancelled);
    EXPECT_EQ(r[3].outcome, sc::ReceivedRequest::Outcome::Filled);
}

TEST_F(AdSimTest, TheDefaultLimitHoldsOverManyLoads) {
    const size_t limit = sc::AdSimConfig{}.requestLogLimit;
    for (size_t i = 0; i < 3 * limit; ++i) loadInterstitial("u");
    t.engine.runFrames(3);
    EXPECT_EQ(sim->requests().size(), limit);
    EXPECT_EQ(sim->requests().front().seq, 2 * limit + 1);
    EXPECT_EQ(sim->requests().back().seq, 3 * limit);
}

TEST_F(AdSimTest, AUnitIdPolicyWinsOverAKindPolicyAndFailuresCarryTheirMessage) {
    sim->setLoadPolicy(AdSimKind::Interstitial, FillPolicy::never());
    auto always = FillPolicy::always();
    sim->setLoadPolicy("lucky", always);
    auto custom = FillPolicy::never();
    custom.errorMessage = "Network error.";
    sim->setLoadPolicy("broken", custom);
    auto plain = loadInterstitial("plain");
    auto lucky = loadInterstitial("lucky");
    auto broken = loadInterstitial("broken");
    // A blank unit id fails for its own reason: its message is not the "No fill." of the kind
    // policy that also covers it.
    auto empty = loadInterstitial("");
    t.engine.runFrames(3);
    ASSERT_TRUE(plain->error);
    EXPECT_EQ(plain->error->message, "No fill.");
    EXPECT_TRUE(lucky->ad);
    EXPECT_EQ(broken->error->message, "Network error.");
    EXPECT_EQ(empty->error->message, "Invalid ad unit id.");
}

// The third possible answer: the callback runs once with both arguments empty, so code that
// handles a load cannot take a missing error to mean that there is an advert.
TEST_F(AdSimTest, AnEmptyAnswerHasNeitherAdvertNorError) {
    sim->setLoadPolicy(AdSimKind::Interstitial, FillPolicy::script("N"));
    auto l = loadInterstitial("u");
    t.engine.runFrames(3);
    EXPECT_EQ(l->calls, 1);
    EXPECT_FALSE(l->ad);
    EXPECT_FALSE(l->error);
}

TEST_F(AdSimTest, TheDispatcherRunsActionsAtTheNextFrameAndWhatTheyQueueTheFrameAfter) {
    std::vector<uint64_t> ranAt;
    sim->executeInUpdate([&] {
        ranAt.push_back(t.engine.time().frameCount());
        // Queued while the dispatcher is running its actions. It must wait a frame; if it ran in
        // the same pass, an action that queues itself could keep that pass from ending.
        sim->executeInUpdate([&] { ranAt.push_back(t.engine.time().frameCount()); });
    });
    uint64_t queuedAt = t.engine.time().frameCount();
    EXPECT_TRUE(ranAt.empty());
    t.engine.runFrames(3);
    EXPECT_EQ(ranAt, (std::vector<uint64_t>{queuedAt + 1, queuedAt + 2}));
}

TEST_F(AdSimTest, AFullScreenAdvertShowsOnceAndStaysOpenUntilClosed) {
    auto l = loadInterstitial("u");
    t.engine.runFrames(2);
    ASSERT_TRUE(l->ad);
    std::vector<std::string> events;
    l->ad->onAdFullScreenContentOpened.add([&] { events.push_back("opened"); });
    l->ad->onAdImpressionRecorded.add([&] { events.push_back("impression"); });
    l->ad->onAdPaid.add([&](const sc::AdValue& v) { events.push_back("paid " + v.currencyCode + " " + std::to_string(v.value)); });
    l->ad->onAdFullScreenContentClosed.add([&] { events.push_back("closed"); });
    l->ad->show();
    EXPECT_FALSE(l->ad->canShowAd());
    t.engine.advance(100);
    ASSERT_TRUE(sim->shown());
    EXPECT_TRUE(sim->shown()->canClose);
    EXPECT_EQ(sim->shown()->secondsLeft, 0);
    l->ad->show();  // shown already: nothing
    EXPECT_TRUE(sim->closeShown());
    EXPECT_FALSE(sim->closeShown());
    l->ad->show();
    EXPECT_FALSE(sim->shown());
    // show() was called three times, yet each event appears once: the call while the advert was
    // open and the call after the close both did nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid USD 1500", "closed"}));
}

TEST_F(AdSimTest, TheOverlayCountsDownInRealTime) {
    auto l = loadInterstitial("u");
    t.engine.runFrames(2);
    l->ad->show();
    t.engine.time().setTimeScale(0);  // a paused game does not stop the advert
    t.engine.advance(2);
    ASSERT_TRUE(sim->shown());
    // The interstitial countdown starts at 5 s, so two seconds leave 3, though scaled time stood
    // still.
    EXPECT_DOUBLE_EQ(sim->shown()->secondsLeft, 3);
    EXPECT_FALSE(sim->shown()->canClose);
}

TEST_F(AdSimTest, ARewardedAdvertPaysOnceWhenWatchedToTheEnd) {
    std::shared_ptr<sc::RewardedAd> ad;
    sim->loadRewarded("r", {}, [&](auto a, auto) { ad = a; });
    t.engine.runFrames(2);
    ASSERT_TRUE(ad);
    std::vector<double> rewards;
    ad->show([&](const sc::Reward& r) { rewards.push_back(r.amount); });
    EXPECT_TRUE(sim->rewardShown());
    // rewardShown() reports whether it paid, so it returns false for a reward already given and
    // again once the advert has closed.
    EXPECT_FALSE(sim->rewardShown());
    EXPECT_TRUE(sim->closeShown());
    EXPECT_FALSE(sim->rewardShown());
    EXPECT_EQ(rewards, (std::vector<double>{1.0}));
}

TEST_F(AdSimTest, InAWindowTheCountdownEndingEarnsTheReward) {
    sim->config().rewardWhenCountdownEnds = true;
    std::shared_ptr<sc::RewardedAd> ad;
    sim->loadRewarded("r", {}, [&](auto a, auto) { ad = a; });
    t.engine.runFrames(2);
    int rewards = 0;
    ad->show([&](const sc::Reward&) { ++rewards; });
    // The two steps bracket the end of the countdown: nothing at 14 s, one reward by 15.5 s. The
    // advert is still up afterwards, so earning the reward does not close it.
    t.engine.advance(14);
    EXPECT_EQ(rewards, 0);
    t.engine.advance(1.5);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(sim->shown()->rewardGranted);
}

TEST_F(AdSimTest, ShowFailuresUseTheAdvertAndOnlyOneAdvertShowsAtATime) {
    sim->setShowPolicy("flaky", FillPolicy::never());
    auto flaky = loadInterstitial("flaky");
    auto first = loadInterstitial("a");
    auto second = loadInterstitial("b");
    t.engine.runFrames(2);
    std::string error;
    flaky->ad->onAdFullScreenContentFailed.add([&](const sc::AdError& e) { error = e.message; });
    flaky->ad->show();
    EXPECT_EQ(error, "The ad failed to show.");
    EXPECT_FALSE(flaky->ad->canShowAd());
    EXPECT_FALSE(sim->shown());

    first->ad->show();
    second->ad->onAdFullScreenContentFailed.add([&](const sc::AdError& e) { error = e.message; });
    second->ad->show();
    EXPECT_EQ(error, "Another ad is already being shown.");
    EXPECT_EQ(sim->shown()->unitId, "a");
}

TEST_F(AdSimTest, DestroyedAdvertsCannotShowAndLeaveTheScreen) {
    auto a = loadInterstitial("a");
    auto b = loadInterstitial("b");
    t.engine.runFrames(2);
    b->ad->destroy();
    EXPECT_FALSE(b->ad->canShowAd());
    b->ad->show();
    EXPECT_FALSE(sim->shown());
    a->ad->show();
    a->ad->destroy();
    EXPECT_FALSE(sim->shown());
    ASSERT_EQ(sim->adverts().size(), 2u);
    EXPECT_EQ(sim->adverts()[0].stage, sc::AdvertState::Stage::Destroyed);
    // The simulator must not keep an advert alive by itself. Each record is shared with its load
    // callback, so this also needs the callbacks to have been released after they ran.
    a.reset();
    b.reset();
    EXPECT_TRUE(sim->adverts().empty()) << "dropped adverts are no longer held";
}

TEST_F(AdSimTest, BannerViewsShowOnLoadHideDestroyAndSitAtTheirAnchors) {
    struct Case {
        sc::AdPosition position;
        float x, y;
    };
    // For a 1280 by 720 screen and a 320 by 50 banner: centred x is (1280 - 320) / 2 = 480, right
    // x is 1280 - 320 = 960, bottom y is 720 - 50 = 670 and middle y is 335.
    const Case cases[] = {
        {sc::AdPosition::Top, 480, 0},        {sc::AdPosition::Bottom, 480, 670},
        {sc::AdPosition::TopLeft, 0, 0},      {sc::AdPosition::TopRight, 960, 0},
        {sc::AdPosition::BottomLeft, 0, 670}, {sc::AdPosition::BottomRight, 960, 670},
        {sc::AdPosition::Center, 480, 335},
    };
    for (const Case& c : cases) {
        auto v = sim->createBannerView("b", sc::AdSize::banner(), c.position);
        auto state = sim->views().back();
        EXPECT_EQ(state.rect.x, c.x) << sc::toString(c.position);
        EXPECT_EQ(state.rect.y, c.y) << sc::toString(c.position);
        v->destroy();
    }
    EXPECT_TRUE(sim->views().empty());

    auto view = sim->createBannerView("b", sc::AdSize::mediumRectangle(), sc::AdPosition::Center);
    int loaded = 0, impressions = 0;
    view->onBannerAdLoaded.add([&] { ++loaded; });
    view->onAdImpressionRecorded.add([&] { ++impressions; });
    view->loadAd({});
    EXPECT_FALSE(sim->views()[0].visible());
    t.engine.runFrames(2);
    EXPECT_EQ(sim->views()[0].kind, AdSimKind::Rectangle);
    EXPECT_TRUE(sim->views()[0].visible());
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(impressions, 1);
    view->hide();
    EXPECT_FALSE(sim->views()[0].visible());
    view->show();
    EXPECT_TRUE(sim->views()[0].visible());

    // A second load is left pending when the view goes; its record becomes Cancelled and no loaded
    // event follows.
    view->loadAd({});
    view->destroy();
    t.engine.runFrames(3);
    EXPECT_TRUE(sim->views().empty());
    EXPECT_EQ(loaded, 1) << "no event after destroy";
    EXPECT_EQ(sim->requests().back().outcome, sc::ReceivedRequest::Outcome::Cancelled);
}

TEST_F(AdSimTest, AHiddenViewStaysHiddenWhenItsLoadArrives) {
    auto view = sim->createBannerView("b", sc::AdSize::banner(), sc::AdPosition::Top);
    int impressions = 0;
    view->onAdImpressionRecorded.add([&] { ++impressions; });
    view->loadAd({});
    // Hiding before the answer has to be remembered: the load completes, but the view must neither
    // appear nor count an impression.
    view->hide();
    t.engine.runFrames(2);
    EXPECT_TRUE(sim->views()[0].loaded);
    EXPECT_FALSE(sim->views()[0].visible());
    EXPECT_EQ(impressions, 0);
}

TEST_F(AdSimTest, TheAdaptiveSizeSpansTheScreen) {
    // kFullWidth takes the screen's width, 1280; an explicit width such as 400 is kept.
    auto s = sim->currentOrientationAnchoredAdaptiveBannerAdSize(sc::AdSize::kFullWidth);
    EXPECT_EQ(s, (sc::AdSize{1280, 72, sc::AdSize::Kind::AnchoredAdaptive}));
    EXPECT_EQ(sim->currentOrientationAnchoredAdaptiveBannerAdSize(400).width, 400);
}

TEST_F(AdSimTest, TheAppStateNotifierReachesItsListeners) {
    std::vector<sc::AppState> seen;
    auto token = sim->appStateChanged.add([&](sc::AppState s) { seen.push_back(s); });
    sim->notifyAppState(sc::AppState::Background);
    sim->notifyAppState(sc::AppState::Foreground);
    sim->appStateChanged.remove(token);
    sim->notifyAppState(sc::AppState::Background);
    EXPECT_EQ(seen, (std::vector<sc::AppState>{sc::AppState::Background, sc::AppState::Foreground}));
}

// Does not use the fixture, because the engine and the simulator have to be gone while the handles
// are still held. Getting through the calls after the inner block without a crash is the check.
TEST(AdSimLifetime, HandlesThatOutliveTheNetworkAreInert) {
    std::shared_ptr<sc::BannerView> view;
    std::shared_ptr<sc::InterstitialAd> ad;
    {
        sc::test::TestEngine t{1, 0.125f};
        auto sim = sc::installAdSim(t.engine);
        view = sim->createBannerView("b", sc::AdSize::banner(), sc::AdPosition::Top);
        sim->loadInterstitial("i", {}, [&](auto a, auto) { ad = a; });
        t.engine.runFrames(4);
        ASSERT_TRUE(ad);
    }
    view->loadAd({});
    view->hide();
    view->destroy();
    ad->show();
    ad->destroy();
    SUCCEED();
}

}  // namespace
