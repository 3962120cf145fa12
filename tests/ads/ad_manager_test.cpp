/*
 * Drives the ad manager through a simulated network, clock and engine, and checks when it
 * requests, retries, shows and logs adverts. A test sets fill policies, boots a world, acts
 * through the manager or through the simulator's close, reward and app-state calls, then advances
 * time and reads the recorded requests, views and log. Policies for the kinds loaded at start-up
 * must be set before bootReady, since their first answers arrive during it. Back-off is checked by
 * comparing the game times of successive requests exactly. The manager is process-wide, so a loop
 * over cases builds and drops one world per pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ads/ad_hooks.hpp"
#include "ads_world.hpp"

namespace {

using adtest::AdsWorld;
using adtest::kAnswerToRetry;
using adtest::kFrame;
using game::AdManager;
using sc::AdSimKind;
using sc::FillPolicy;
using namespace std::chrono_literals;

// The wait after failure c: 2 s for the first, 32 s for the fifth, and 64 s from the sixth on
// because the exponent stops at 6.
double backOff(int c) { return std::pow(2.0, std::min(6, c)); }

// Seconds from load k going out to load k + 1, less the network's answer and the
// dispatcher's frame: the back-off the manager waited.
double waited(const std::vector<sc::ReceivedRequest>& r, size_t k) {
    // Needs a request k + 1, so k may be at most r.size() - 2; callers wait for enough requests
    // before asking.
    return r[k + 1].gameTime - r[k].gameTime - kAnswerToRetry;
}

// ---------------------------------------------------------------- interstitial

TEST(InterstitialChain, BacksOffTwoFourEightToSixtyFourThenStopsOnThe21stFailure) {
    AdsWorld w;
    w.sim->setLoadPolicy(AdSimKind::Interstitial, FillPolicy::never());
    w.bootReady();
    // The 20 retries wait 2 + 4 + 8 + 16 + 32 = 62 s and then 15 times 64 s, so about 1022 s of
    // game time pass here.
    w.runUntil([&] { return w.logCount("Interstitail is not available Right Now") > 0; });

    auto r = w.requests(AdSimKind::Interstitial);
    ASSERT_EQ(r.size(), 21u) << "the first load and 20 retries";
    // Gap k follows failure k + 1: gap 0 is 2 s, gap 4 is 32 s, and gaps 5 to 19 are 64 s each.
    for (size_t k = 0; k + 1 < r.size(); ++k) EXPECT_EQ(waited(r, k), backOff(static_cast<int>(k) + 1)) << "retry " << k + 1;
    w.seconds(kFrame);
    EXPECT_TRUE(w.manager().isInterstitialStopped);
    EXPECT_EQ(w.manager().interstitialFailedCounter, 21);
    EXPECT_EQ(w.logCount("Interstitail is not available Right Now"), 1u);
    EXPECT_EQ(w.logCount("HandleInterstitialFailedToLoad event received with message: No fill."), 21u);

    // Silence afterwards: no retry, and a load asked for by hand fails without a trace.
    w.seconds(300);
    EXPECT_EQ(w.requests(AdSimKind::Interstitial).size(), 21u);
    // Counts from this mark on leave out the lines that the first 21 failures wrote.
    size_t mark = w.engine.log().mark();
    w.manager().RequestInterstitial();
    // Longer than the largest back-off, so exactly one more request shows that the manual load set
    // no retry.
    w.seconds(300);
    EXPECT_EQ(w.requests(AdSimKind::Interstitial).size(), 22u);
    EXPECT_EQ(w.logCount("HandleInterstitialFailedToLoad", mark), 0u);
    EXPECT_EQ(w.logCount("not available Right Now", mark), 0u);
}

TEST(InterstitialChain, ALoadSuccessStartsTheBackOffAgainAtTwoSeconds) {
    AdsWorld w;
    // F is a failed load and S a filled one. Load 5, past the end of the script, fails as well,
    // which is what produces the sixth request.
    w.sim->setLoadPolicy(AdSimKind::Interstitial, FillPolicy::script("FFSF"));
    w.bootReady();
    w.runUntil([&] { return w.manager().IsAppOpenAdAvailable() && w.manager().initLoaded; });
    EXPECT_EQ(w.manager().interstitialFailedCounter, 0);
    ASSERT_EQ(w.requests(AdSimKind::Interstitial).size(), 3u);

    w.manager().ShowInterstitial();
    ASSERT_TRUE(w.sim->closeShown());  // the close reloads: load 4 fails, then load 5
    w.runUntil([&] { return w.requests(AdSimKind::Interstitial).size() >= 6; });
    // Gap 2, between loads 3 and 4, is not checked below: it spans the time the advert was held
    // and shown, not a back-off.
    auto r = w.requests(AdSimKind::Interstitial);
    EXPECT_EQ(waited(r, 0), 2);
    EXPECT_EQ(waited(r, 1), 4);
    EXPECT_EQ(waited(r, 3), 2) << "the counter was reset by the success";
    EXPECT_EQ(waited(r, 4), 4);
}

TEST(InterstitialChain, FailuresRotateThroughTheIdsAndWrapWhileACloseReloadsTheSameId) {
    AdsWorld w;
    // Four failures over three ids move from int-0 to int-1, int-2 and back to int-0, and the
    // fifth load fills at int-1.
    w.sim->setLoadPolicy(AdSimKind::Interstitial, FillPolicy::script("FFFFS"));
    w.bootReady();
    w.runUntil([&] { return w.manager().initLoaded; });
    EXPECT_EQ(w.unitIds(AdSimKind::Interstitial),
              (std::vector<std::string>{"int-0", "int-1", "int-2", "int-0", "int-1"}));

    w.manager().ShowInterstitial();
    ASSERT_TRUE(w.sim->closeShown());
    // Only a failure moves the position on, so the reload after a close asks for the id that has
    // just filled.
    EXPECT_EQ(w.unitIds(AdSimKind::Interstitial).back(), "int-1");
    EXPECT_EQ(w.unitIds(AdSimKind::Interstitial).size(), 6u);
}

TEST(InterstitialChain, APendingRetryWaitsWhileTheTimeScaleIsZero) {
    AdsWorld w;
    w.sim->setLoadPolicy(AdSimKind::Interstitial, FillPolicy::never());
    w.bootReady();
    // Makes sure the first failure has been answered and its retry is pending before time is
    // frozen; otherwise the single request below would prove nothing.
    ASSERT_TRUE(w.manager().isInvoking("ReInitializeInit"));
    // The retry counts scaled time, so the 600 seconds that follow bring it no nearer.
    w.engine.time().setTimeScale(0);
    w.seconds(600);
    EXPECT_EQ(w.requests(AdSimKind::Interstitial).size(), 1u);
    w.engine.time().setTimeScale(1);
    // The first failure's whole back-off is 2 s, so the frozen retry must come due within this
    // span.
    w.seconds(2);
    EXPECT_EQ(w.requests(AdSimKind::Interstitial).size(), 2u);
}

TEST(InterstitialChain, ShowBeforeAnyLoadDoesNothingAndShowAfterACloseRequestsAgain) {
    AdsWorld w;
    // The first load fails, so the first show meets a manager that has never held an interstitial;
    // the second load fills.
    w.sim->setLoadPolicy(AdSimKind::Interstitial, FillPolicy::script("FS"));
    w.bootReady();
    size_t mark = w.engine.log().mark();
    w.manager().ShowInterstitial();
    // Still only the start-up load: showing before anything has arrived neither requests nor logs,
    // and leaves the pending retry to do its work.
    EXPECT_EQ(w.requests(AdSimKind::Interstitial).size(), 1u);
    EXPECT_FALSE(w.sim->shown());
    EXPECT_EQ(w.logCount("Interstital is Not Avaliable", mark), 0u);

    w.runUntil([&] { return w.manager().initLoaded; });
    w.manager().ShowInterstitial();
    ASSERT_TRUE(w.sim->shown());
    ASSERT_TRUE(w.sim->closeShown());
    // Taken after the close, so it already includes the reload that the close sent.
    size_t loads = w.requests(AdSimKind::Interstitial).size();
    w.manager().ShowInterstitial();  // the reload has not been answered yet
    EXPECT_EQ(w.requests(AdSimKind::Interstitial).size(), loads + 1);
    // Index loads - 1 is the reload still waiting for its answer; the extra request repeats its
    // id, as asking again does not rotate.
    EXPECT_EQ(w.requests(AdSimKind::Interstitial).back().unitId, w.requests(AdSimKind::Interstitial)[loads - 1].unitId);
    auto lines = w.engine.log().since(mark);
    // The line itself is needed to check its level, which a count by text cannot show.
    auto it = std::find_if(lines.begin(), lines.end(), [](const sc::LogLine& l) {
        return l.text == "Interstital is Not Avaliable Requesting Again*****";
    });
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(it->level, sc::LogLevel::Error);
}

// ---------------------------------------------------------------- rewarded

TEST(RewardedChain, ALoadSuccessDoesNotResetTheBackOff) {
    AdsWorld w;
    w.sim->setLoadPolicy(AdSimKind::Rewarded, FillPolicy::script("FFSF"));
    w.bootReady();
    w.runUntil([&] { return w.manager().IsRewardedAvailable(); });
    // Both failures stay counted after the third load filled, where the interstitial counter would
    // be back at 0.
    EXPECT_EQ(w.manager().rewardedFailedCounter, 2);
    // With two ids, two failures bring the position round to rew-0 again.
    EXPECT_EQ(w.unitIds(AdSimKind::Rewarded), (std::vector<std::string>{"rew-0", "rew-1", "rew-0"}));

    w.manager().ShowRewardedAd();
    ASSERT_TRUE(w.sim->closeShown());  // reloads at once, at the same position
    EXPECT_EQ(w.unitIds(AdSimKind::Rewarded).back(), "rew-0");
    // Load 4 is the reload after the close and fails; load 5 is its retry, whose delay shows
    // whether the counter was kept.
    w.runUntil([&] { return w.requests(AdSimKind::Rewarded).size() >= 5; });
    auto r = w.requests(AdSimKind::Rewarded);
    EXPECT_EQ(waited(r, 0), 2);
    EXPECT_EQ(waited(r, 1), 4);
    // Failure 3 waits 2 to the power 3, so 8 s. The interstitial waits only 2 s at the same point,
    // because its success resets the count.
    EXPECT_EQ(waited(r, 3), 8) << "the third counted failure of the run";
    EXPECT_EQ(r[4].unitId, "rew-1");
}

TEST(RewardedChain, StopsOnThe21stFailureOfTheRun) {
    AdsWorld w;
    w.sim->setLoadPolicy(AdSimKind::Rewarded, FillPolicy::never());
    w.bootReady();
    w.runUntil([&] { return w.logCount("Rewarded is not available Right Now") > 0; });
    EXPECT_EQ(w.requests(AdSimKind::Rewarded).size(), 21u);
    // Longer than the 64 s cap, so a retry still pending would show up as a 22nd request.
    w.seconds(300);
    EXPECT_EQ(w.requests(AdSimKind::Rewarded).size(), 21u);
    EXPECT_TRUE(w.manager().isRewardedStopped);
    EXPECT_EQ(w.logCount("Rewarded ad failed to load with error: No fill."), 21u);
}

TEST(RewardedChain, ShowWithNothingHeldToastsAndLoadsEachTime) {
    AdsWorld w;
    w.sim->setLoadPolicy(AdSimKind::Rewarded, FillPolicy::never());
    w.bootReady();
    // Start-up has already sent a load, so the presses are counted from here.
    size_t loads = w.requests(AdSimKind::Rewarded).size();
    for (int press = 1; press <= 2; ++press) {
        w.manager().ShowRewardedAd();
        ASSERT_EQ(w.engine.toast().shown().size(), static_cast<size_t>(press));
        EXPECT_EQ(w.engine.toast().shown().back().text, AdManager::kNoVideoToast);
        // The toast is measured in unscaled time and must still be up three seconds after the
        // press.
        EXPECT_TRUE(w.engine.toast().visibleAt(w.engine.time().unscaledTime() + 3.0));
        // Each press sends its own load at once, without waiting for the retry that the earlier
        // failure set.
        EXPECT_EQ(w.requests(AdSimKind::Rewarded).size(), loads + static_cast<size_t>(press));
        w.engine.frame();
    }
    EXPECT_EQ(w.logCount(std::string("Toast: ") + AdManager::kNoVideoToast), 2u);
    EXPECT_EQ(w.logCount("Rewarded ad is not ready yet."), 2u);
}

TEST(RewardedChain, ShowRightAfterAShowDoesNothingVisibleUntilTheReloadArrives) {
    AdsWorld w;
    w.bootReady();
    w.manager().ShowRewardedAd();
    ASSERT_TRUE(w.sim->closeShown());
    // Includes the reload sent by the close, which has no answer yet.
    size_t loads = w.requests(AdSimKind::Rewarded).size();
    w.manager().ShowRewardedAd();
    EXPECT_FALSE(w.sim->shown());
    // After an advert has been shown, a press during the reload is silent: no toast and no further
    // load, unlike a press when none has ever been loaded.
    EXPECT_TRUE(w.engine.toast().shown().empty());
    EXPECT_EQ(w.requests(AdSimKind::Rewarded).size(), loads);
    // Time enough for the reload to be answered, after which showing works again.
    w.seconds(1);
    w.manager().ShowRewardedAd();
    EXPECT_TRUE(w.sim->shown());
}

// An empty component that can own a subscription, so that destroying its object ends the
// subscription.
class Listener : public sc::Behaviour {};

TEST(RewardedChain, EachRewardRaisesTheEventOnceAndGoneSubscribersGetNothing) {
    AdsWorld w;
    w.sim->config().rewardAmount = 2.5;
    w.bootReady();
    auto& owned = w.engine.create("Panel").add<Listener>();
    // The shared order counter stamps each listener as it runs: the owned one should get 1 and the
    // plain one 2.
    int ownedCalls = 0, removedCalls = 0, order = 0, firstAt = 0, secondAt = 0;
    // Passing an owner ties the subscription to that component's life; the two added without one
    // stay until removed by token.
    AdManager::Instance()->onRewardedAdComplete.add(owned, [&] {
        ++ownedCalls;
        firstAt = ++order;
    });
    auto removed = AdManager::Instance()->onRewardedAdComplete.add([&] { ++removedCalls; });
    int plainCalls = 0;
    AdManager::Instance()->onRewardedAdComplete.add([&] {
        ++plainCalls;
        secondAt = ++order;
    });
    // Removed before any reward, so this listener must never run, while the ones added before and
    // after it still do.
    AdManager::Instance()->onRewardedAdComplete.remove(removed);

    w.manager().ShowRewardedAd();
    ASSERT_TRUE(w.sim->rewardShown());
    EXPECT_FALSE(w.sim->rewardShown()) << "one reward per watch";
    // Checked without a frame in between: listeners run inside rewardShown, whereas the log text
    // below needs a frame.
    EXPECT_EQ(ownedCalls, 1);
    EXPECT_EQ(plainCalls, 1);
    EXPECT_EQ(removedCalls, 0);
    EXPECT_LT(firstAt, secondAt) << "listeners run in order of subscription";
    w.engine.frame();
    EXPECT_EQ(w.logCount("Rewarded ad granted a reward: 2.5"), 1u);

    ASSERT_TRUE(w.sim->closeShown());
    // From here the reference to the owned component must not be used; only the counters its
    // callback captured are read.
    w.engine.destroy(owned.object());
    // Lets the reload sent by the close arrive, so that a second advert can be shown and rewarded.
    w.seconds(1);
    w.manager().ShowRewardedAd();
    ASSERT_TRUE(w.sim->rewardShown());
    EXPECT_EQ(ownedCalls, 1) << "its panel was destroyed before the reward";
    EXPECT_EQ(plainCalls, 2);
}

// ---------------------------------------------------------------- app-open

TEST(AppOpenChain, ShowsOnReturnOnlyWhileYoungerThanFourHoursOfLocalTime) {
    // The advert's age in local time grows by utcAdvance plus offsetChange, so either one can push
    // it past the limit.
    struct Case {
        const char* name;
        std::chrono::seconds utcAdvance;
        std::chrono::seconds offsetChange;
        bool shown;
    };
    // The limit itself is excluded: 3h59m is still young enough, exactly 4h is not, and 3h plus a
    // one hour zone shift counts as 4h.
    const Case cases[] = {
        {"3h59m later", 3h + 59min, 0s, true},
        {"4h later", 4h, 0s, false},
        {"3h later but the zone moved an hour on", 3h, 1h, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        w.bootReady();
        // Without a held advert the two cases that expect nothing shown would pass for the wrong
        // reason.
        ASSERT_TRUE(w.manager().appOpenAd);
        w.clock.advance(c.utcAdvance);
        w.clock.setLocalOffset(w.clock.localOffset() + c.offsetChange);

        w.sim->notifyAppState(sc::AppState::Background);
        // App-state changes are acted on by the dispatcher in a later frame, so time has to pass
        // before the result is read.
        w.seconds(1);
        EXPECT_FALSE(w.sim->shown()) << "going to the background shows nothing";
        size_t loads = w.requests(AdSimKind::AppOpen).size();
        w.sim->notifyAppState(sc::AppState::Foreground);
        w.seconds(1);
        EXPECT_EQ(w.sim->shown().has_value(), c.shown);
        EXPECT_EQ(w.requests(AdSimKind::AppOpen).size(), loads) << "an old advert is not replaced";
        EXPECT_EQ(w.logCount("App State is Background"), 1u);
        EXPECT_EQ(w.logCount("App State is Foreground"), 1u);
    }
}

TEST(AppOpenChain, ALoadFailureAtStartUpMeansNoAppOpenForTheRun) {
    AdsWorld w;
    w.sim->setLoadPolicy(AdSimKind::AppOpen, FillPolicy::never());
    w.bootReady();
    // No retry within 500 s: a failed app-open load does not enter the back-off that failed shows
    // do.
    w.seconds(500);
    EXPECT_EQ(w.requests(AdSimKind::AppOpen).size(), 1u);
    EXPECT_EQ(w.logCount("App open ad failed to load with error: No fill."), 1u);
    w.sim->notifyAppState(sc::AppState::Foreground);
    w.seconds(1);
    EXPECT_FALSE(w.sim->shown());
}

TEST(AppOpenChain, ShowFailuresBackOffRotateAndAreNotResetByALoad) {
    AdsWorld w;
    // Loads still fill and only showing fails, so each counted failure below comes from a show.
    w.sim->setShowPolicy(AdSimKind::AppOpen, FillPolicy::never());
    w.bootReady();
    for (int failure = 1; failure <= 3; ++failure) {
        SCOPED_TRACE(failure);
        w.runUntil([&] { return w.manager().IsAppOpenAdAvailable(); });
        size_t loads = w.requests(AdSimKind::AppOpen).size();
        w.sim->notifyAppState(sc::AppState::Foreground);
        w.engine.frame();  // the dispatcher shows it, the show fails, the retry is set
        // Read in the frame where the show failed. The wait runs from here to the next request, so
        // no network answer time has to be subtracted as in waited.
        double failedAt = w.engine.time().time();
        EXPECT_EQ(w.manager().appOpenFailedToLoadCounter, failure);
        w.runUntil([&] { return w.requests(AdSimKind::AppOpen).size() > loads; });
        // The three rounds wait 2, 4 and 8 s, although a load succeeded between each pair of
        // failures.
        EXPECT_EQ(w.requests(AdSimKind::AppOpen).back().gameTime - failedAt, backOff(failure));
    }
    // The start-up load and three retries, each failure moving on by one through the two ids.
    EXPECT_EQ(w.unitIds(AdSimKind::AppOpen), (std::vector<std::string>{"app-0", "app-1", "app-0", "app-1"}));
    EXPECT_EQ(w.logCount("App open ad failed to show with error: The ad failed to show."), 3u);
}

TEST(AppOpenChain, ACloseLoadsTheNextAdvertAtTheSamePosition) {
    AdsWorld w;
    w.bootReady();
    w.sim->notifyAppState(sc::AppState::Foreground);
    w.engine.frame();
    ASSERT_TRUE(w.sim->shown());
    ASSERT_TRUE(w.sim->closeShown());
    // The second load is already recorded when closeShown returns, and it asks for app-0 again
    // because a close is not a failure.
    EXPECT_EQ(w.unitIds(AdSimKind::AppOpen), (std::vector<std::string>{"app-0", "app-0"}));
    EXPECT_FALSE(w.manager().appOpenAd) << "the shown advert was destroyed and dropped by the reload";
    w.seconds(1);
    EXPECT_TRUE(w.manager().IsAppOpenAdAvailable());
    EXPECT_EQ(w.logCount("App open ad closed."), 1u);
}

// ---------------------------------------------------------------- start-up, requests, banners

TEST(AdManagerStartUp, TheSdkIsToldMainThreadThenItsCompletionLoadsBannerInterstitialRewardedAppOpen) {
    AdsWorld w;
    // Stops once consent has been given but before the SDK reports ready, which is the only stage
    // where an empty request list can be checked.
    w.bootAnswered(true);
    EXPECT_TRUE(w.sim->raisesEventsOnMainThread());
    EXPECT_TRUE(w.sim->requests().empty()) << "nothing before the SDK is ready";
    // Stops as soon as the SDK is ready, so the list holds the start-up loads and no retries or
    // reloads.
    w.runUntil([&] { return w.sim->initialized(); });
    std::vector<AdSimKind> kinds;
    for (auto& r : w.sim->requests()) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<AdSimKind>{AdSimKind::Banner, AdSimKind::Interstitial, AdSimKind::Rewarded,
                                             AdSimKind::AppOpen}));
    EXPECT_EQ(w.sim->requests()[1].unitId, "int-0");
}

TEST(AdManagerRequests, NpaFollowsTheConsentAnswerAndBannersCarryNoExtra) {
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "declined");
        AdsWorld w;
        w.bootReady(accepted);
        // Start-up has sent four requests. These two add a rectangle and a second banner, giving 2
        // banners and 4 others.
        w.manager().RequestRectangleAd();
        w.manager().RequestBannerAdGamePlay();
        // The whole map is compared, so an extra key would fail as well as a wrong value: 0 when
        // consent was given, 1 when it was declined.
        std::map<std::string, std::string> npa{{"npa", accepted ? "0" : "1"}};
        int banners = 0, others = 0;
        for (auto& r : w.sim->requests()) {
            if (r.kind == AdSimKind::Banner) {
                ++banners;
                EXPECT_TRUE(r.extras.empty()) << r.unitId;
            } else {
                ++others;
                EXPECT_EQ(r.extras, npa) << r.unitId;
            }
        }
        EXPECT_EQ(banners, 2);
        EXPECT_EQ(others, 4);
        EXPECT_EQ(AdManager::consent, accepted);
    }
}

TEST(AdManagerBanners, EntryAndSizeFollowTheBannerType) {
    struct Case {
        game::BannerAdType type;
        bool inLevel;
        const char* unitId;
        sc::AdSize size;
        sc::AdPosition position;
    };
    const sc::AdSize adaptive{1280, 72, sc::AdSize::Kind::AnchoredAdaptive};
    // Only the simple banner in a level takes the second unit id; the smart banner uses the first
    // in both places. The position follows the place, not the type.
    const Case cases[] = {
        {game::BannerAdType::SimpleBanner, false, "banner-menu", sc::AdSize::banner(), sc::AdPosition::Bottom},
        {game::BannerAdType::SimpleBanner, true, "banner-level", sc::AdSize::banner(), sc::AdPosition::Top},
        {game::BannerAdType::SmartBanner, false, "banner-menu", adaptive, sc::AdPosition::Bottom},
        {game::BannerAdType::SmartBanner, true, "banner-menu", adaptive, sc::AdPosition::Top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(game::toString(c.type)) + (c.inLevel ? " in level" : " in menu"));
        auto settings = adtest::rotationSettings();
        // Both types are set alike, so the place alone decides between the menu and level
        // settings.
        settings.mainMenuBannerType = settings.gamePlayBannerType = c.type;
        AdsWorld w(settings);
        w.bootReady();
        // Start-up has already made a menu banner, so either call replaces a view; that is why
        // exactly one is expected afterwards.
        c.inLevel ? w.manager().RequestBannerAdGamePlay() : w.manager().RequestBannerAdMainMenu();
        w.seconds(1);
        auto views = w.views(AdSimKind::Banner);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].unitId, c.unitId);
        EXPECT_EQ(views[0].size, c.size);
        EXPECT_EQ(views[0].position, c.position);
        EXPECT_TRUE(views[0].visible()) << "shown by the SDK as soon as it loads";
    }
}

TEST(AdManagerBanners, AtMostOneBannerViewAndOneRectangleViewExist) {
    AdsWorld w;
    w.bootReady();
    auto& m = w.manager();
    m.HideRectangle();  // no rectangle yet: nothing happens
    EXPECT_TRUE(w.views(AdSimKind::Rectangle).empty());
    // The order covers replacing a banner from either place, requesting a rectangle over a visible
    // one, and requesting one after hiding.
    std::function<void()> calls[] = {
        [&] { m.RequestBannerAdGamePlay(); }, [&] { m.RequestRectangleAd(); }, [&] { m.RequestBannerAdMainMenu(); },
        [&] { m.RequestRectangleAd(); },      [&] { m.HideRectangle(); },      [&] { m.RequestRectangleAd(); },
    };
    for (auto& call : calls) {
        call();
        // Checked before the next frame, so the old view has to be gone by the time the call
        // returns.
        EXPECT_EQ(w.views(AdSimKind::Banner).size(), 1u);
        EXPECT_LE(w.views(AdSimKind::Rectangle).size(), 1u);
        w.engine.frame();
    }
    w.seconds(1);
    ASSERT_EQ(w.views(AdSimKind::Rectangle).size(), 1u);
    // The last call requests after a hide, so the new rectangle must not inherit the hidden state.
    EXPECT_TRUE(w.views(AdSimKind::Rectangle)[0].visible());
    EXPECT_EQ(w.views(AdSimKind::Banner)[0].unitId, "banner-menu");
    m.HideRectangle();
    EXPECT_FALSE(w.views(AdSimKind::Rectangle)[0].visible());
    // One from start-up and one from each of the two banner calls in the list.
    EXPECT_EQ(w.logCount("Creating banner view*********"), 3u);
}

TEST(AdManagerBanners, TestAdsSwitchTheRectangleAndFullScreenIdsButNotBanners) {
    auto settings = adtest::rotationSettings();
    // Set on the settings before the world is built, so the start-up loads use the test ids too.
    settings.useTestAds = true;
    AdsWorld w(settings);
    w.bootReady();
    w.manager().RequestRectangleAd();
    w.manager().RequestBannerAdGamePlay();
    // Banners keep their configured ids even with test ads on.
    EXPECT_EQ(w.unitIds(AdSimKind::Banner), (std::vector<std::string>{"banner-menu", "banner-level"}));
    // The rectangle takes the banner test id; it has no separate one here.
    EXPECT_EQ(w.unitIds(AdSimKind::Rectangle), (std::vector<std::string>{std::string(sc::kTestBannerUnitId)}));
    EXPECT_EQ(w.unitIds(AdSimKind::Interstitial), (std::vector<std::string>{std::string(sc::kTestInterstitialUnitId)}));
    EXPECT_EQ(w.unitIds(AdSimKind::Rewarded), (std::vector<std::string>{std::string(sc::kTestRewardedUnitId)}));
    EXPECT_EQ(w.unitIds(AdSimKind::AppOpen), (std::vector<std::string>{std::string(sc::kTestAppOpenUnitId)}));
}

TEST(AdManagerBanners, AMissingListEntryAbortsOnlyThatRequest) {
    auto settings = adtest::rotationSettings();
    settings.bannerAdIds = {"banner-menu"};  // the simple in-level banner needs entry 1
    // Breaks a request in the middle of start-up, where the interstitial is asked for between the
    // banner and the rewarded load.
    settings.interstitalAdIds.clear();
    AdsWorld w(settings);
    w.bootReady();
    w.manager().RequestBannerAdGamePlay();
    EXPECT_TRUE(w.views(AdSimKind::Banner).empty()) << "the old banner is gone and no new one is made";
    EXPECT_EQ(w.logCount("index out of range: bannerAdIds[1] of 1 entries"), 1u);
    EXPECT_EQ(w.logCount("index out of range: interstitalAdIds[0] of 0 entries"), 1u);
    EXPECT_TRUE(w.requests(AdSimKind::Interstitial).empty());
    // The rewarded load comes after the interstitial at start-up, so its request shows that the
    // missing id did not stop the rest.
    EXPECT_EQ(w.requests(AdSimKind::Rewarded).size(), 1u);
}

// The texts every advert event writes to the log, one frame after it.
TEST(AdManagerLog, EventsWriteTheirTexts) {
    AdsWorld w;
    w.sim->config().paidValue = 4200;
    // Keyed by unit id rather than by kind; only the rectangle's load is made to fail.
    w.sim->setLoadPolicy("rect-0", FillPolicy::never());
    w.bootReady();
    w.manager().RequestRectangleAd();
    w.seconds(1);
    w.manager().ShowInterstitial();
    // Also sends a reload, so several texts below appear more than once and are checked with at
    // least 1.
    w.sim->closeShown();
    w.manager().ShowRewardedAd();
    w.sim->rewardShown();
    w.sim->closeShown();
    w.sim->notifyAppState(sc::AppState::Foreground);
    // The app-open advert is shown from the dispatcher, so time must pass before there is anything
    // to close.
    w.seconds(1);
    w.sim->closeShown();
    w.sim->clickView(w.views(AdSimKind::Banner).at(0).id);
    // Gives the events of the last close and click the frame they need to reach the log.
    w.seconds(1);
    const char* expected[] = {
        "Creating banner view*********",
        "Banner ad loaded.",
        "Banner ad recorded an impression.",
        "Banner ad received a paid event. (currency: USD, value: 4200",
        "Banner ad recorded a click.",
        "Banner ad opening.",
        "Banner ad closed.",
        "Rectangle ad failed to load with error: No fill.",
        "HandleFailedToReceiveAd event received with message: No fill.",
        "Interstitial ad loaded.",
        "HandleInterstitialLoaded event received",
        "Interstitial ad opening.",
        "Interstitial ad recorded an impression.",
        "Interstitial ad received a paid event. (currency: USD, value: 4200",
        "Interstitial ad closed.",
        "Rewarded ad loaded.",
        "HandleRewardedAdLoaded event received",
        "Rewarded ad opening.",
        "Rewarded ad recorded an impression.",
        "Rewarded ad received a paid event. (currency: USD, value: 4200",
        "Rewarded ad granted a reward: 1",
        "Rewarded ad closed.",
        "App Open ad loaded. Please background the app and return.",
        "App open ad opened.",
        "App open ad recorded an impression.",
        "App open ad received a paid event. (currency: USD, value: 4200",
        "App open ad closed.",
    };
    for (const char* text : expected) EXPECT_GE(w.logCount(text), 1u) << text;
    EXPECT_EQ(w.logCount("**************Rectangle Loaded*************"), 0u);
}

TEST(AdManagerLog, ShowFailuresAndEmptyAnswersWriteTheirTexts) {
    AdsWorld w;
    // N is an answer without an error and without an advert. The first load fills so that a show
    // can fail, and the second gets the empty answer.
    w.sim->setLoadPolicy(AdSimKind::Interstitial, FillPolicy::script("SN"));
    w.sim->setLoadPolicy(AdSimKind::AppOpen, FillPolicy::script("N"));
    w.sim->setShowPolicy(AdSimKind::Interstitial, FillPolicy::never());
    w.sim->setShowPolicy(AdSimKind::Rewarded, FillPolicy::script("F"));
    w.bootReady();
    w.manager().ShowInterstitial();
    w.manager().ShowRewardedAd();  // fails: reloads at once
    // Read without a frame in between: a failed rewarded show reloads inside the call, while the
    // interstitial waits for the next request to show.
    EXPECT_EQ(w.requests(AdSimKind::Rewarded).size(), 2u);
    w.manager().ShowInterstitial();  // the failed one cannot show again: a new load
    w.seconds(1);
    EXPECT_EQ(w.logCount("Interstitial ad failed to show with error: The ad failed to show."), 1u);
    EXPECT_EQ(w.logCount("Rewarded ad failed to show with error: The ad failed to show."), 1u);
    EXPECT_EQ(w.logCount("Interstitial ad failed to load."), 1u);
    EXPECT_EQ(w.logCount("App open ad failed to load."), 1u);
    // An empty answer therefore does not go through the failure handling that counts failures and
    // sets retries.
    EXPECT_EQ(w.logCount("HandleInterstitialFailedToLoad"), 0u) << "an empty answer is only logged";
}

// ---------------------------------------------------------------- consent gate and Instance

TEST(AdManagerConsentGate, NothingIsRequestedBeforeTheQuestionIsAnswered) {
    AdsWorld w;
    // Stops at the consent dialog, leaving the question open for the rest of the test.
    w.boot();
    ASSERT_EQ(w.dialogShown, 1);
    auto& demo = w.engine.create("Demo").add<game::DemoADS>();
    demo.RequestBannerAd();
    demo.RequestInterstial();
    demo.RequestRewarded();
    demo.ShowRewarded();
    demo.ShowRecatngle();
    demo.ShowInterstial();
    // Goes straight to the manager, so holding requests back cannot depend on the demo component.
    AdManager::Instance()->RequestBannerAdGamePlay();
    w.seconds(5);
    EXPECT_TRUE(w.sim->requests().empty());
    // Views are checked too, because a banner or rectangle view could be made without a load being
    // sent.
    EXPECT_TRUE(w.sim->views().empty());
    EXPECT_FALSE(w.sim->initialized());
    EXPECT_FALSE(w.manager().consentAnswered());
    EXPECT_GE(w.logCount("is held back until the consent question is answered"), 5u);
}

TEST(AdManagerInstance, WithoutAManagerCallsAreLoggedNoOps) {
    AdsWorld w;
    // Goes directly to scene 1, skipping the normal boot, so no manager has been created.
    w.engine.scenes().load(1);
    w.engine.frame();
    // Bound by hand because no manager is there; the lookup needs an engine to search and to log
    // to.
    AdManager::bindEngine(w.engine);
    size_t mark = w.engine.log().mark();
    // The handle tests as false but can still be called through: each operation below does nothing
    // instead of using a null pointer.
    auto none = AdManager::Instance();
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), nullptr);
    none->ShowInterstitial();
    none->RequestBannerAdMainMenu();
    none->RequestBannerAdGamePlay();
    none->ShowPrivacy();
    none->RequestRectangleAd();
    none->HideRectangle();
    none->RequestInterstitial();
    none->CreateAndLoadRewardedAd();
    none->ShowRewardedAd();
    EXPECT_FALSE(none->IsRewardedAvailable());
    auto token = AdManager::Instance()->onRewardedAdComplete.add([] {});
    AdManager::Instance()->onRewardedAdComplete.remove(token);
    w.seconds(1);
    // One line per lookup: the handle kept above and the two Instance calls for the event. Calls
    // through the kept handle add none.
    EXPECT_EQ(w.logCount("Cannot Find Object of TYpe AdManager", mark), 3u);
    EXPECT_TRUE(w.sim->requests().empty());
    EXPECT_TRUE(w.engine.toast().shown().empty());
    EXPECT_TRUE(w.engine.device().openedUrls().empty());
}

TEST(AdManagerInstance, FindsTheManagerAcrossScenesAndForgetsItOnceDestroyed) {
    AdsWorld w;
    w.bootReady();
    // A plain pointer, usable only until the manager's object is destroyed below.
    AdManager* m = AdManager::Instance().get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(w.engine.scenes().activeIndex(), 1);
    EXPECT_EQ(w.engine.find("AdManager")->get<AdManager>(), m) << "it survived the scene load";
    // Loads the scene a second time, to show that the manager outlives any reload and not just the
    // first change of scene.
    w.engine.scenes().load(1);
    w.engine.frame();
    EXPECT_EQ(AdManager::Instance().get(), m);

    w.engine.destroy(m->object());
    w.engine.frame();
    size_t mark = w.engine.log().mark();
    EXPECT_FALSE(AdManager::Instance());
    AdManager::Instance()->ShowRewardedAd();
    // Two lookups follow the mark, and each logs once, so the destroyed manager is not found
    // again.
    EXPECT_EQ(w.logCount("Cannot Find Object of TYpe AdManager", mark), 2u);
    w.sim->notifyAppState(sc::AppState::Foreground);  // its subscription went with it
    w.seconds(1);
    EXPECT_EQ(w.logCount("App State is", mark), 0u);
}

// Panels that reach for the manager while the engine tears everything down must not touch
// the engine (ASan would catch it).
TEST(AdManagerInstance, HooksCalledWhileTheEngineTearsDownAreHarmless) {
    // Held by pointer so that the teardown happens inside the test body, at the reset below.
    auto world = std::make_unique<AdsWorld>();
    // This panel is left active, so it requests its rectangle during the boot.
    world->nextScene = [](sc::Engine& e) { e.create("RectanglePanel").add<game::ShowHideRectangleAds>(); };
    world->bootReady();
    // Confirms there is a rectangle for the panel to hide; without one the teardown would not
    // exercise the hook.
    ASSERT_EQ(world->views(AdSimKind::Rectangle).size(), 1u);
    world.reset();
    // Getting this far without a crash or sanitizer report is the result being tested.
    SUCCEED();
}

}  // namespace
