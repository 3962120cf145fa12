#include "ads/ad_manager.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/pref_keys.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {

// Every manager that has been created and not yet destroyed, in creation order: what
// Instance() searches. Kept here rather than walked through the engine so that a search
// made while the engine tears its scenes down never touches the engine.
std::vector<sc::Ref<AdManager>>& liveManagers() {
    // A function-local static is built on first use, so the list exists however early a manager
    // registers itself.
    static std::vector<sc::Ref<AdManager>> managers;
    return managers;
}

// The engine Instance() logs to while no manager exists. The anchor is a persistent,
// inactive object of that engine: when the engine starts tearing down, every root
// (the anchor too) is marked destroyed before any hook runs, so hooks that reach for the
// manager then never write to a log that is going away.
struct LogBinding {
    // Not owned, and only followed while the anchor is alive; boundLog() checks that before each
    // use.
    sc::Engine* engine = nullptr;
    sc::Ref<sc::Object> anchor;
};
LogBinding& logBinding() {
    static LogBinding binding;
    return binding;
}
// Gives the bound engine's log, or null when no engine was bound or its anchor is gone or marked
// destroyed. Callers must test the result.
sc::Log* boundLog() {
    auto& b = logBinding();
    sc::Object* a = b.anchor.get();
    if (!b.engine || !a || a->destroyed()) return nullptr;
    return &b.engine->log();
}

// The destroyed mark is tested as well as the pointer, because an object being torn down is marked
// before its hooks run and can still be reached at that point.
bool alive(const AdManager* m) { return m && !m->object().destroyed(); }

// Stands behind the handle when there is no manager, so callers can use the interface without a
// null check: actions do nothing and availability questions answer false, which keeps a caller
// from offering an advert that cannot be shown.
class NullAdManager final : public AdManagerApi {
public:
    void AcceptGDPRConsent() override {}
    void DoNotAcceptGDPRConsenet() override {}
    void ShowPrivacy() override {}
    void IntializeMobileAds() override {}
    void RequestBannerAdMainMenu() override {}
    void RequestBannerAdGamePlay() override {}
    void ShowBanner() override {}
    void RequestRectangleAd() override {}
    void HideRectangle() override {}
    void HandleRectangleAdFailedToLoad(const std::string&) override {}
    void RequestInterstitial() override {}
    void ShowInterstitial() override {}
    void ReInitializeInit() override {}
    void HandleInterstitialLoaded() override {}
    void HandleInterstitialFailedToLoad(const std::string&) override {}
    void CreateAndLoadRewardedAd() override {}
    void ShowRewardedAd() override {}
    bool IsRewardedAvailable() override { return false; }
    void HandleRewardedAdLoaded() override {}
    void HandleRewardedAdFailedToLoad(const std::string&) override {}
    bool IsAppOpenAdAvailable() override { return false; }
    void DestroyAppOpenAd() override {}
};

// One shared instance is enough, since it holds no state. Handles keep a plain pointer to it, so
// it has to outlive them.
NullAdManager& nullManager() {
    static NullAdManager none;
    return none;
}

std::string paidText(const char* head, const sc::AdValue& v) {
    // The closing parenthesis is missing in the original text too; log readers match on it.
    return std::string(head) + " (currency: " + v.currencyCode + ", value: " + std::to_string(v.value);
}

// The shortest text that reads back as the same number: "10", "2.5".
std::string numberText(double v) {
    char buf[64];
    // Without a precision argument, to_chars gives the shortest round-trip form, at most 24
    // characters for a double, so 64 bytes leave ample room.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::to_string(v);
}

// A long toast on screen; headless there is no screen, so its text goes to the log too.
void showLongToast(sc::Engine& engine, const char* text) {
    engine.toast().showLong(text, engine.time().unscaledTime());
    engine.log().info(std::string("Toast: ") + text);
}

}  // namespace

// ---------------------------------------------------------------- Instance

AdManagerHandle::AdManagerHandle(AdManager* manager)
    : manager_(manager), target_(manager ? static_cast<AdManagerApi*>(manager) : &nullManager()) {}

// Answers from the cached reference while that manager lives. Otherwise it drops dead entries,
// then takes the first live manager, in creation order, whose object is active in the hierarchy,
// and caches it. Activity is checked only in this search, so a cached manager that is later
// deactivated is still returned.
AdManagerHandle AdManager::Instance() {
    AdManager* m = instance.get();
    if (!alive(m)) {
        instance.reset();
        auto& managers = liveManagers();
        std::erase_if(managers, [](const sc::Ref<AdManager>& r) { return !r; });
        for (auto& r : managers)
            if (alive(r.get()) && r->object().activeInHierarchy()) {
                instance = r;
                break;
            }
        m = instance.get();
        // Finding nothing is not an error: the line is logged if a log is still usable, and the
        // handle then points at the do-nothing manager.
        if (!m)
            if (sc::Log* log = boundLog()) log->info("Cannot Find Object of TYpe AdManager");
    }
    return AdManagerHandle(m);
}

// Ties the fallback log to this engine. Repeated calls for the same engine are cheap and leave one
// anchor; a new anchor is made only for another engine or when the old one is gone.
void AdManager::bindEngine(sc::Engine& engine) {
    auto& b = logBinding();
    if (b.engine == &engine && b.anchor && !b.anchor->destroyed()) return;
    sc::Object& anchor = engine.create("AdManagerAnchor");
    // The anchor must survive scene loads. If it went with a scene, boundLog() would fall silent
    // while the engine was still running.
    engine.dontDestroyOnLoad(anchor);
    anchor.setActive(false);
    b.engine = &engine;
    b.anchor = sc::Ref<sc::Object>(&anchor);
}

// Seconds to wait before a retry: 2 to the power c, with c held to 0..6. So 1 gives 2 s, 3 gives 8
// s, and 6 or more gives 64 s.
float AdManager::backOffSeconds(int c) { return std::ldexp(1.0f, std::clamp(c, 0, 6)); }

// Only copies values and sends no request: adverts already created keep the ids, sizes and
// positions they were made with, and the new ones count from the next request.
void AdManager::applySettings(const AdSettings& s) {
    privacyPolicyLink = s.privacyPolicyLink;
    screenOrientation = s.screenOrientation;
    appOpenAdIds = s.appOpenAdIds;
    bannerAdIds = s.bannerAdIds;
    interstitalAdIds = s.interstitalAdIds;
    rewardedAdIds = s.rewardedAdIds;
    rectangleAdId = s.rectangleAdId;
    bannerAdPositionMainMenu = s.bannerAdPositionMainMenu;
    mainMenuBannerType = s.mainMenuBannerType;
    gamePlayBannerAdPosition = s.gamePlayBannerAdPosition;
    gamePlayBannerType = s.gamePlayBannerType;
    rectangleAdPosition = s.rectangleAdPosition;
    useTestAds = s.useTestAds;
}

// ---------------------------------------------------------------- lifecycle and consent

void AdManager::onCreated() {
    sdk_ = engine().service<sc::AdSdk>();
    bindEngine(engine());
    // Looks for a live manager older than this one. Finding one makes this a secondary manager: it
    // returns below before it is made persistent or subscribed to app-state changes, so a return
    // to the foreground is handled once.
    for (auto& r : liveManagers())
        if (alive(r.get()) && r.get() != this) {
            original_ = r;
            break;
        }
    liveManagers().emplace_back(this);
    // Called for its side effect: it fills the cached instance now if there is none. The result is
    // not needed.
    Instance();
    if (original_) {
        // The run's manager already holds the banner, the full-screen adverts and the SDK;
        // a second set would only pile up with every load of the boot scene.
        log().info("AdManager: the run's manager is already there; this one only answers the consent flow");
        return;
    }
    // Only the run's manager is carried across scene loads, so the adverts it holds stay reachable
    // after the boot scene is replaced.
    engine().dontDestroyOnLoad(object());
    if (sdk_)
        appStateSubscription_ = sdk_->appStateChanged.add(*this, [this](sc::AppState s) { OnAppStateChanged(s); });
    else
        log().error("AdManager: no advertising SDK is installed; no advert will be requested");
}

void AdManager::onDestroyed() {
    // Looked up again: the SDK is an engine service and outlives the scenes.
    if (sdk_ && engine().service<sc::AdSdk>() == sdk_) sdk_->appStateChanged.remove(appStateSubscription_);
    // Removes this manager and, in the same pass, entries whose object is already gone.
    std::erase_if(liveManagers(), [this](const sc::Ref<AdManager>& r) { return !r || r.get() == this; });
}

// With the question already put, the stored answer is replayed through the same methods the dialog
// uses, so the SDK start and the load of scene 1 happen on this path too. A stored value other
// than 1 counts as a refusal.
void AdManager::onStart() {
    if (prefs().getInt(keys::consentShown) != 0) {
        if (prefs().getInt(keys::consent) == 1)
            AcceptGDPRConsent();
        else
            DoNotAcceptGDPRConsenet();
        return;
    }
    if (sc::Object* dialog = consentDialog.get())
        dialog->setActive(true);
    else
        log().warning("AdManager: no consent dialog is set; the consent question cannot be asked");
    // Records that the question was put, not that it was answered; the answer itself is stored by
    // the two consent methods.
    prefs().setInt(keys::consentShown, 1);
}

// Both consent fields must be set before IntializeMobileAds(), which copies the answer to the
// run's manager or starts the SDK whose completion callback sends requests that depend on them.
// Loading scene 1 comes last, once the answer is stored and passed on.
void AdManager::AcceptGDPRConsent() {
    if (sc::Object* dialog = consentDialog.get()) dialog->setActive(false);
    prefs().setInt(keys::consent, 1);
    consent = true;
    consentAnswered_ = true;
    IntializeMobileAds();
    engine().scenes().load(1);
}

// A refusal follows the same path as an acceptance: the SDK is still started and adverts still
// requested, but requests built by CreateAdRequest() carry the refusal.
void AdManager::DoNotAcceptGDPRConsenet() {
    if (sc::Object* dialog = consentDialog.get()) dialog->setActive(false);
    prefs().setInt(keys::consent, 0);
    consent = false;
    consentAnswered_ = true;
    IntializeMobileAds();
    engine().scenes().load(1);
}

void AdManager::ShowPrivacy() {
    if (!engine().device().openUrl(privacyPolicyLink))
        log().warning("AdManager: the privacy policy link is not a web address: '" + privacyPolicyLink + "'");
    else
        log().info("AdManager: opening the privacy policy " + privacyPolicyLink);
}

// A secondary manager hands its answer to the run's manager and stops here, so the SDK is not
// initialised again on its behalf. If the older manager is gone by now, original_ gives null and
// this one starts the SDK itself.
void AdManager::IntializeMobileAds() {
    if (AdManager* run = original_.get()) {
        run->consent = consent;
        run->consentAnswered_ = true;
        return;
    }
    if (!sdk_) {
        log().error("AdManager: no advertising SDK is installed; it cannot be started");
        return;
    }
    // Set before initialising, so that events are already directed to the main thread when the
    // first adverts load.
    sdk_->setRaiseAdEventsOnMainThread(true);
    // The callback may arrive after this manager is destroyed. It therefore holds a reference that
    // it checks, not a bare this; the load callbacks below do the same.
    sc::Ref<AdManager> self(this);
    sdk_->initialize([self](const sc::AdInitStatus&) {
        if (AdManager* m = self.get()) m->OnInitializationComplete();
    });
}

// First loads of the run. The in-level banner and the rectangle are absent because they are
// requested when their screens need them. The interstitial starts from entry 0 of its list.
void AdManager::OnInitializationComplete() {
    RequestBannerAdMainMenu();
    RequestInit(0);
    LoadRewardedAd();
    RequestAndLoadAppOpenAd();
}

// ---------------------------------------------------------------- shared helpers

void AdManager::PrintStatus(const std::string& message) {
    // The queued line captures the log's pointer and a copy of the text, not the manager, so it is
    // still written if the manager is destroyed first. Without an SDK there is no queue and the
    // text is logged at once.
    sc::Log* log = &engine().log();
    if (!sdk_) {
        log->info(message);
        return;
    }
    sdk_->executeInUpdate([log, message] { log->info(message); });
}

// Queues work on the manager for the SDK's update step. The action is dropped if there is no SDK
// or if the manager is gone when its turn comes, so nothing may depend on it having run.
void AdManager::dispatch(std::function<void(AdManager&)> action) {
    if (!sdk_) return;
    sc::Ref<AdManager> self(this);
    sdk_->executeInUpdate([self, action = std::move(action)] {
        if (AdManager* m = self.get()) action(*m);
    });
}

// Carries the consent answer with the request: "npa" is "0" after an acceptance and "1" after a
// refusal. It is read anew each time, so an answer passed on by a secondary manager applies from
// the next request.
sc::AdRequest AdManager::CreateAdRequest() const {
    sc::AdRequest request;
    request.addExtra("npa", consent ? "0" : "1");
    return request;
}

// The gate in front of every load. Callers use sdk_ without a further check once this returns
// true, so a new request method must call it first. It also keeps adverts from being asked for
// before the consent question is answered.
bool AdManager::mayRequest(const char* what) {
    if (!sdk_) {
        log().error(std::string("AdManager: no advertising SDK is installed; ") + what + " is not requested");
        return false;
    }
    if (!consentAnswered_) {
        log().warning(std::string("AdManager: ") + what + " is held back until the consent question is answered");
        return false;
    }
    return true;
}

// Bounds-checked lookup: a bad index costs one load and a log line, not a crash. Index 1 in a list
// of one id logs "bannerAdIds[1] of 1 entries" and gives nothing; an empty list fails for every
// index.
std::optional<std::string> AdManager::entry(const std::vector<std::string>& list, int index, const char* listName) {
    if (index >= 0 && static_cast<size_t>(index) < list.size()) return list[static_cast<size_t>(index)];
    log().error(std::string("AdManager: index out of range: ") + listName + "[" + std::to_string(index) + "] of " +
                std::to_string(list.size()) + " entries; the load is aborted");
    return std::nullopt;
}

// Steps to the next id and wraps round: with three ids, 0 becomes 1 and 2 becomes 0. An empty list
// or a negative position gives 0, and entry() then reports the empty list.
void AdManager::advance(int& position, const std::vector<std::string>& list) {
    bool last = position < 0 || static_cast<size_t>(position) + 1 >= list.size();
    position = last ? 0 : position + 1;
}

// ---------------------------------------------------------------- banner and rectangle

void AdManager::CreateBannerView(int idIndex, BannerAdType type, sc::AdPosition pos) {
    PrintStatus("Creating banner view*********");
    // The menu and in-level banners share this one view, so the old one is destroyed before its
    // successor is made; otherwise two could be on screen together.
    if (bannerView) {
        bannerView->destroy();
        bannerView.reset();
    }
    std::optional<std::string> id;
    sc::AdSize size;
    // Only the simple banner uses the caller's index. Every other type takes the full-width
    // adaptive size and entry 0, whichever screen asks.
    if (type == BannerAdType::SimpleBanner) {
        size = sc::AdSize::banner();
        id = entry(bannerAdIds, idIndex, "bannerAdIds");
    } else {
        size = sdk_->currentOrientationAnchoredAdaptiveBannerAdSize(sc::AdSize::kFullWidth);
        id = entry(bannerAdIds, 0, "bannerAdIds");
    }
    // The old view is already gone here, so bannerView stays empty after a bad index. That is why
    // both callers test it before loading.
    if (!id) return;
    bannerView = sdk_->createBannerView(*id, size, pos);
    // Subscribing comes before the caller's loadAd(), so the load result cannot arrive unheard.
    subscribeBanner(*bannerView);
}

void AdManager::RequestBannerAdMainMenu() {
    if (!mayRequest("the main-menu banner")) return;
    CreateBannerView(0, mainMenuBannerType, bannerAdPositionMainMenu);
    if (bannerView) bannerView->loadAd(sc::AdRequest{});
}

// Asks for entry 1 where the main menu asks for entry 0, and replaces whichever banner is up.
void AdManager::RequestBannerAdGamePlay() {
    if (!mayRequest("the in-level banner")) return;
    CreateBannerView(1, gamePlayBannerType, gamePlayBannerAdPosition);
    if (bannerView) bannerView->loadAd(sc::AdRequest{});
}

void AdManager::ShowBanner() {
    if (bannerView) bannerView->show();
}

// These handlers only log. A failed banner load is not retried; the next banner request builds a
// new view.
void AdManager::subscribeBanner(sc::BannerView& view) {
    view.onBannerAdLoaded.add(*this, [this] { PrintStatus("Banner ad loaded."); });
    view.onBannerAdLoadFailed.add(
        *this, [this](const sc::AdError& e) { PrintStatus("Banner ad failed to load with error: " + e.message); });
    view.onAdImpressionRecorded.add(*this, [this] { PrintStatus("Banner ad recorded an impression."); });
    view.onAdClicked.add(*this, [this] { PrintStatus("Banner ad recorded a click."); });
    view.onAdFullScreenContentOpened.add(*this, [this] { PrintStatus("Banner ad opening."); });
    view.onAdFullScreenContentClosed.add(*this, [this] { PrintStatus("Banner ad closed."); });
    view.onAdPaid.add(*this,
                      [this](const sc::AdValue& v) { PrintStatus(paidText("Banner ad received a paid event.", v)); });
}

// Builds a new view on each call and destroys the previous one, so a reopened panel gets a fresh
// advert and no hidden view is left behind.
void AdManager::RequestRectangleAd() {
    if (!mayRequest("the rectangle")) return;
    std::string id = useTestAds ? sc::testAdUnitId(sc::AdFormat::Banner) : rectangleAdId;
    if (rectangleAdBannerView) {
        rectangleAdBannerView->destroy();
        rectangleAdBannerView.reset();
    }
    rectangleAdBannerView = sdk_->createBannerView(id, sc::AdSize::mediumRectangle(), rectangleAdPosition);
    subscribeRectangle(*rectangleAdBannerView);
    rectangleAdBannerView->loadAd(CreateAdRequest());
}

void AdManager::HideRectangle() {
    // Hidden but kept: the view stays allocated until the next RequestRectangleAd() replaces it.
    if (rectangleAdBannerView) rectangleAdBannerView->hide();
}

void AdManager::subscribeRectangle(sc::BannerView& view) {
    view.onBannerAdLoaded.add(*this, [this] { PrintStatus("**************Rectangle Loaded*************"); });
    view.onBannerAdLoadFailed.add(*this, [this](const sc::AdError& e) {
        PrintStatus("Rectangle ad failed to load with error: " + e.message);
        HandleRectangleAdFailedToLoad(e.message);
    });
    view.onAdFullScreenContentOpened.add(*this, [this] { PrintStatus("Rectangle ad opening."); });
    view.onAdFullScreenContentClosed.add(*this, [this] { PrintStatus("Rectangle ad closed."); });
    view.onAdPaid.add(
        *this, [this](const sc::AdValue& v) { PrintStatus(paidText("Rectangle ad received a paid event.", v)); });
}

void AdManager::HandleRectangleAdFailedToLoad(const std::string& err) {
    // The message is captured by value, since the queued action runs after the caller's string may
    // be gone.
    dispatch([err](AdManager& m) { m.log().info("HandleFailedToReceiveAd event received with message: " + err); });
}

// ---------------------------------------------------------------- interstitial

void AdManager::RequestInterstitial() { RequestInit(initAdIndex); }

// Loads the interstitial at the given list position; test mode bypasses the list. The callback has
// three outcomes: an error goes to the retry logic, a missing advert without an error is only
// logged, and an advert is stored and then given its handlers.
void AdManager::RequestInit(int initIndex) {
    if (!mayRequest("an interstitial")) return;
    auto id = useTestAds ? std::optional(sc::testAdUnitId(sc::AdFormat::Interstitial))
                         : entry(interstitalAdIds, initIndex, "interstitalAdIds");
    if (!id) return;
    sc::Ref<AdManager> self(this);
    sdk_->loadInterstitial(*id, CreateAdRequest(),
                           [self](std::shared_ptr<sc::InterstitialAd> ad, std::optional<sc::AdError> error) {
                               AdManager* m = self.get();
                               if (!m) return;
                               if (error) {
                                   m->HandleInterstitialFailedToLoad(error->message);
                                   return;
                               }
                               if (!ad) {
                                   m->PrintStatus("Interstitial ad failed to load.");
                                   return;
                               }
                               m->PrintStatus("Interstitial ad loaded.");
                               m->interstitial = ad;
                               m->HandleInterstitialLoaded();
                               m->subscribeInterstitial(*ad);
                           });
}

void AdManager::HandleInterstitialLoaded() {
    // Success clears the failure count, so a later run of failures starts again from the shortest
    // wait, and sets initLoaded, which makes ReInitializeInit() stay on the id that worked.
    dispatch([](AdManager& m) {
        m.interstitialFailedCounter = 0;
        m.initLoaded = true;
        m.log().info("HandleInterstitialLoaded event received");
    });
}

void AdManager::HandleInterstitialFailedToLoad(const std::string& msg) {
    dispatch([msg](AdManager& m) {
        if (m.isInterstitialStopped) return;
        m.initLoaded = false;
        // The count before this failure decides. The first failure has c0 = 0 and waits
        // backOffSeconds(1) = 2 s, the second 4 s, the third 8 s, as long as c0 is below
        // kRetryLimit.
        int c0 = m.interstitialFailedCounter++;
        if (c0 < kRetryLimit) {
            m.invoke(&AdManager::ReInitializeInit, backOffSeconds(c0 + 1), "ReInitializeInit");
        } else {
            m.PrintStatus("Interstitail is not available Right Now");
            // Ends the automatic cycle: ReInitializeInit() returns at once from now on, both for
            // the timer and after an advert closes. RequestInterstitial() can still send a single
            // load.
            m.isInterstitialStopped = true;
        }
        m.log().info("HandleInterstitialFailedToLoad event received with message: " + msg);
    });
}

// Serves both the retry timer and the close of a shown advert. After a failure initLoaded is false
// and the next id is tried; after a normal close it is still true and the same id is loaded again.
void AdManager::ReInitializeInit() {
    if (isInterstitialStopped) return;
    if (interstitial) interstitial->destroy();
    if (!initLoaded) advance(initAdIndex, interstitalAdIds);
    RequestInit(initAdIndex);
}

// With no interstitial held, this does nothing. One that is held but cannot be shown is reported,
// and a new load is sent from the current position.
void AdManager::ShowInterstitial() {
    if (!interstitial) return;
    if (interstitial->canShowAd()) {
        interstitial->show();
        return;
    }
    log().error("Interstital is Not Avaliable Requesting Again*****");
    RequestInit(initAdIndex);
}

void AdManager::subscribeInterstitial(sc::InterstitialAd& ad) {
    ad.onAdFullScreenContentOpened.add(*this, [this] { PrintStatus("Interstitial ad opening."); });
    // Closing is what fetches the next interstitial, so one can be ready before the game asks
    // again.
    ad.onAdFullScreenContentClosed.add(*this, [this] {
        PrintStatus("Interstitial ad closed.");
        ReInitializeInit();
    });
    ad.onAdImpressionRecorded.add(*this, [this] { PrintStatus("Interstitial ad recorded an impression."); });
    ad.onAdClicked.add(*this, [this] { PrintStatus("Interstitial ad recorded a click."); });
    ad.onAdFullScreenContentFailed.add(*this, [this](const sc::AdError& e) {
        PrintStatus("Interstitial ad failed to show with error: " + e.message);
    });
    ad.onAdPaid.add(
        *this, [this](const sc::AdValue& v) { PrintStatus(paidText("Interstitial ad received a paid event.", v)); });
}

// ---------------------------------------------------------------- rewarded

void AdManager::CreateAndLoadRewardedAd() { LoadRewardedAd(); }

// Loads from the current position without moving it. Moving on to the next id belongs to
// RequestRewarded(), the retry path.
void AdManager::LoadRewardedAd() {
    if (!mayRequest("a rewarded advert")) return;
    auto id = useTestAds ? std::optional(sc::testAdUnitId(sc::AdFormat::Rewarded))
                         : entry(rewardedAdIds, rewardedIndex, "rewardedAdIds");
    if (!id) return;
    sc::Ref<AdManager> self(this);
    sdk_->loadRewarded(*id, CreateAdRequest(),
                       [self](std::shared_ptr<sc::RewardedAd> ad, std::optional<sc::AdError> error) {
                           AdManager* m = self.get();
                           if (!m) return;
                           if (error) {
                               m->PrintStatus("Rewarded ad failed to load with error: " + error->message);
                               m->HandleRewardedAdFailedToLoad(error->message);
                               return;
                           }
                           if (!ad) {
                               m->PrintStatus("Rewarded ad failed to load.");
                               return;
                           }
                           m->PrintStatus("Rewarded ad loaded.");
                           m->rewardedAd = ad;
                           m->HandleRewardedAdLoaded();
                           m->subscribeRewarded(*ad);
                       });
}

void AdManager::HandleRewardedAdLoaded() {
    dispatch([](AdManager& m) { m.log().info("HandleRewardedAdLoaded event received"); });
}

// Same back-off as for interstitials, 2 s after the first failure and doubling up to 64 s. Once
// the limit is reached no further retry is scheduled, though direct loads, such as the one after
// an advert closes, are still sent.
void AdManager::HandleRewardedAdFailedToLoad(const std::string& args) {
    dispatch([args](AdManager& m) {
        if (m.isRewardedStopped) return;
        int c0 = m.rewardedFailedCounter++;
        if (c0 < kRetryLimit) {
            m.invoke(&AdManager::RequestRewarded, backOffSeconds(c0 + 1), "RequestRewarded");
        } else {
            m.PrintStatus("Rewarded is not available Right Now");
            m.isRewardedStopped = true;
        }
        m.log().info("HandleRewardedAdFailedToLoad event received with message: " + args);
    });
}

// Runs when a retry wait is over: releases the held advert and moves to the next id before
// loading, so an id that failed is not asked again straight away unless it is the only one.
void AdManager::RequestRewarded() {
    if (rewardedAd) rewardedAd->destroy();
    advance(rewardedIndex, rewardedAdIds);
    LoadRewardedAd();
}

void AdManager::ShowRewardedAd() {
    if (rewardedAd) {
        sc::Ref<AdManager> self(this);
        // The reward comes through this callback, separately from the close event, so closing an
        // advert does not by itself grant anything.
        rewardedAd->show([self](const sc::Reward& reward) {
            if (AdManager* m = self.get()) m->HandleReward(reward);
        });
        return;
    }
    // With nothing loaded, the player is told at once and a load is started for the next attempt;
    // the advert is not shown by itself when it arrives.
    showLongToast(engine(), kNoVideoToast);
    PrintStatus("Rewarded ad is not ready yet.");
    LoadRewardedAd();
}

void AdManager::HandleReward(const sc::Reward& reward) {
    // Listeners learn only that the advert was completed. The amount goes to the log alone, so
    // what the player receives is up to them.
    onRewardedAdComplete.raise();
    PrintStatus("Rewarded ad granted a reward: " + numberText(reward.amount));
}

bool AdManager::IsRewardedAvailable() { return rewardedAd && rewardedAd->canShowAd(); }

void AdManager::subscribeRewarded(sc::RewardedAd& ad) {
    ad.onAdFullScreenContentOpened.add(*this, [this] { PrintStatus("Rewarded ad opening."); });
    // Both a close and a failure to show ask for a replacement from the same list position.
    ad.onAdFullScreenContentClosed.add(*this, [this] {
        PrintStatus("Rewarded ad closed.");
        LoadRewardedAd();
    });
    ad.onAdImpressionRecorded.add(*this, [this] { PrintStatus("Rewarded ad recorded an impression."); });
    ad.onAdClicked.add(*this, [this] { PrintStatus("Rewarded ad recorded a click."); });
    ad.onAdFullScreenContentFailed.add(*this, [this](const sc::AdError& e) {
        LoadRewardedAd();
        PrintStatus("Rewarded ad failed to show with error: " + e.message);
    });
    ad.onAdPaid.add(*this,
                    [this](const sc::AdValue& v) { PrintStatus(paidText("Rewarded ad received a paid event.", v)); });
}

// ---------------------------------------------------------------- app-open

void AdManager::RequestAndLoadAppOpenAd() {
    // Checked before the old advert is destroyed, so a refused request leaves the current one in
    // place. A bad id index is found later, and then no app-open advert remains.
    if (!mayRequest("an app-open advert")) return;
    sc::AdRequest request = CreateAdRequest();
    if (appOpenAd) {
        appOpenAd->destroy();
        appOpenAd.reset();
    }
    auto id = useTestAds ? std::optional(sc::testAdUnitId(sc::AdFormat::AppOpen))
                         : entry(appOpenAdIds, appOpenIndex, "appOpenAdIds");
    if (!id) return;
    sc::Ref<AdManager> self(this);
    sdk_->loadAppOpen(*id, screenOrientation, request,
                      [self](std::shared_ptr<sc::AppOpenAd> ad, std::optional<sc::AdError> error) {
                          AdManager* m = self.get();
                          if (!m) return;
                          if (error) {
                              // Not retried: a failed app-open load waits for the next run.
                              m->PrintStatus("App open ad failed to load with error: " + error->message);
                              return;
                          }
                          if (!ad) {
                              m->PrintStatus("App open ad failed to load.");
                              return;
                          }
                          m->PrintStatus("App Open ad loaded. Please background the app and return.");
                          m->appOpenAd = ad;
                          // The lifetime counts from the moment of loading, not of the request,
                          // and uses the same local clock that IsAppOpenAdAvailable() compares
                          // against.
                          m->appOpenExpireTime = m->engine().clock().localNow() + m->APPOPEN_TIMEOUT;
                          m->subscribeAppOpen(*ad);
                      });
}

// Reached from the failed-to-show event alone, so the counter here counts failures to show; load
// errors do not add to it.
void AdManager::HandleAppOpenFailedToShow(const std::string& message) {
    PrintStatus("App open ad failed to show with error: " + message);
    if (appOpenStopped) return;
    int c0 = appOpenFailedToLoadCounter++;
    if (c0 < kRetryLimit) {
        invoke(&AdManager::LoadAppOpenAgain, backOffSeconds(c0 + 1), "LoadAppOpenAgain");
    } else {
        PrintStatus("Appopen is not available Right Now");
        appOpenStopped = true;
    }
}

void AdManager::LoadAppOpenAgain() {
    // Keeps the position when a usable advert is already held, and otherwise tries the next id.
    // Either way the request that follows replaces the held advert.
    if (!IsAppOpenAdAvailable()) advance(appOpenIndex, appOpenAdIds);
    RequestAndLoadAppOpenAd();
}

bool AdManager::IsAppOpenAdAvailable() {
    // The advert must be held, showable and strictly before its expiry; at the exact expiry moment
    // it already counts as unavailable.
    return appOpenAd && appOpenAd->canShowAd() && engine().clock().localNow() < appOpenExpireTime;
}

void AdManager::OnAppStateChanged(sc::AppState state) {
    PrintStatus(std::string("App State is ") + sc::toString(state));
    // Showing is deferred to the SDK's update step. Only a change to the foreground acts, so an
    // app-open advert appears when the player returns to the game and not when it finishes
    // loading.
    dispatch([state](AdManager& m) {
        if (state == sc::AppState::Foreground) m.ShowAppOpneAdIfAvailable();
    });
}

void AdManager::ShowAppOpneAdIfAvailable() {
    if (IsAppOpenAdAvailable()) appOpenAd->show();
}

// Releases the advert without asking for another; calling it with none held is harmless.
void AdManager::DestroyAppOpenAd() {
    if (!appOpenAd) return;
    appOpenAd->destroy();
    appOpenAd.reset();
}

void AdManager::subscribeAppOpen(sc::AppOpenAd& ad) {
    ad.onAdFullScreenContentOpened.add(*this, [this] { PrintStatus("App open ad opened."); });
    // Closing asks for the next advert, so one can be ready for the following return to the
    // foreground.
    ad.onAdFullScreenContentClosed.add(*this, [this] {
        RequestAndLoadAppOpenAd();
        PrintStatus("App open ad closed.");
    });
    ad.onAdImpressionRecorded.add(*this, [this] { PrintStatus("App open ad recorded an impression."); });
    ad.onAdClicked.add(*this, [this] { PrintStatus("App open ad recorded a click."); });
    ad.onAdFullScreenContentFailed.add(*this,
                                       [this](const sc::AdError& e) { HandleAppOpenFailedToShow(e.message); });
    ad.onAdPaid.add(*this,
                    [this](const sc::AdValue& v) { PrintStatus(paidText("App open ad received a paid event.", v)); });
}

}  // namespace game
