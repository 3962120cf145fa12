#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/adsim/fill_policy.hpp"
#include "platform/ads.hpp"
#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/random.hpp"

namespace sc {

// The network's name for the kinds a screen tells apart.
using AdSimKind = AdKind;
const char* toString(AdSimKind kind);
// "banner", "rectangle", "interstitial", "rewarded", "appOpen" (also "app-open").
std::optional<AdSimKind> adSimKindByName(std::string_view name);

struct AdSimConfig {
    double initLatency = 0.5;   // real seconds from initialize() to its callback
    double loadLatency = 0.25;  // real seconds from a load to the network's answer
    uint64_t seed = 1;          // the fill-rate draws; the network has its own source
    int screenWidth = 1280;     // dp, for adaptive sizes and view rectangles
    int screenHeight = 720;
    // Seconds a shown full-screen advert counts down before its close control appears.
    double interstitialSeconds = 5;
    double rewardedSeconds = 15;
    double appOpenSeconds = 5;
    // The frequency cap on interstitials, as real networks cap a placement: at most one
    // shown per `interstitialCapSeconds` of real time, and none in the run's first
    // `quietStartSeconds`. An interstitial load made inside the cap is held, unanswered,
    // and answered (by its policy) when the cap ends. Rewarded and app-open adverts are
    // never capped. 0 lifts that part.
    double interstitialCapSeconds = 0;
    double quietStartSeconds = 0;
    // In a window the player watching a rewarded advert to the end earns the reward when
    // its countdown ends; headless only rewardShown() (a test, ads.reward) grants it.
    bool rewardWhenCountdownEnds = false;
    std::string currencyCode = "USD";
    int64_t paidValue = 1500;  // micros of the currency per impression
    std::string rewardType = "coins";
    double rewardAmount = 1;
    // Records of received loads kept for requests() and ads.state: the oldest go first, so a
    // long session (a soak, hours in a window) does not grow with every advert it asks for.
    size_t requestLogLimit = 1000;
};

// One load the network received, in arrival order. `seq` counts every load from 1 and stays
// with its record when older records are dropped.
struct ReceivedRequest {
    enum class Outcome { Pending, Filled, Failed, Empty, Cancelled };
    uint64_t seq = 0;
    AdSimKind kind = AdSimKind::Banner;
    std::string unitId;
    std::map<std::string, std::string> extras;
    double realTime = 0;  // engine real time when it arrived, seconds
    double gameTime = 0;  // engine game time when it arrived, seconds
    Outcome outcome = Outcome::Pending;
};
const char* toString(ReceivedRequest::Outcome outcome);

// A full-screen advert the network delivered that the game still holds (or shows).
struct AdvertState {
    enum class Stage { Ready, Showing, Used, Destroyed };
    uint64_t id = 0;
    AdSimKind kind = AdSimKind::Interstitial;
    std::string unitId;
    Stage stage = Stage::Ready;
    double loadedAtRealTime = 0;
};
const char* toString(AdvertState::Stage stage);

namespace adsim_detail {
class SimBanner;
class SimAdCore;
}  // namespace adsim_detail

// A deterministic, steerable advertising network inside the process. Nothing leaves the
// machine. Loads and initialisation answer after a set latency of real time, at a frame
// boundary; fills follow a policy per kind or unit id. Register it with installAdSim().
class AdSim final : public AdSdk, public AdScreen, public EngineSystem {
public:
    AdSim(Engine& engine, AdSimConfig config = {});
    ~AdSim() override;

    // AdSdk
    void setRaiseAdEventsOnMainThread(bool on) override { mainThreadEvents_ = on; }
    void initialize(std::function<void(const AdInitStatus&)> done) override;
    std::shared_ptr<BannerView> createBannerView(std::string unitId, AdSize size, AdPosition position) override;
    AdSize currentOrientationAnchoredAdaptiveBannerAdSize(int width) const override;
    void loadInterstitial(const std::string& unitId, const AdRequest& request,
                          AdLoadCallback<InterstitialAd> callback) override;
    void loadRewarded(const std::string& unitId, const AdRequest& request,
                      AdLoadCallback<RewardedAd> callback) override;
    void loadAppOpen(const std::string& unitId, ScreenOrientation orientation, const AdRequest& request,
                     AdLoadCallback<AppOpenAd> callback) override;
    void executeInUpdate(std::function<void()> action) override;

    // EngineSystem: runs the dispatcher's queue, then answers what is due.
    void beforeFrame() override;

    // Steering. A unit-id policy wins over a kind policy; without either the network fills.
    void setLoadPolicy(AdSimKind kind, FillPolicy policy);
    void setLoadPolicy(const std::string& unitId, FillPolicy policy);
    void setShowPolicy(AdSimKind kind, FillPolicy policy);
    void setShowPolicy(const std::string& unitId, FillPolicy policy);
    void clearPolicies();
    struct PolicyEntry {
        std::string target;  // "kind:interstitial" or "unit:<id>"
        bool forShow;
        FillPolicy policy;
    };
    std::vector<PolicyEntry> policies() const;
    AdSimConfig& config() { return config_; }
    const AdSimConfig& config() const { return config_; }

    // The app-state notifier: what the platform raises when the app is backgrounded or
    // brought back (the app's app.state command and tests call it).
    void notifyAppState(AppState state);

    // What the network sees.
    bool initialized() const { return initialized_; }
    bool initializing() const { return !pendingInits_.empty(); }
    bool raisesEventsOnMainThread() const { return mainThreadEvents_; }
    // The most recent loads, oldest first: at most config().requestLogLimit of them.
    const std::deque<ReceivedRequest>& requests() const { return requests_; }
    // Loads received in all, and how many of the oldest records were dropped.
    uint64_t requestCount() const { return nextSeq_ - 1; }
    uint64_t droppedRequests() const { return nextSeq_ - 1 - requests_.size(); }
    std::vector<ReceivedRequest> requestsOf(AdSimKind kind) const;
    size_t pendingLoads() const { return pending_.size(); }
    size_t queuedActions() const;
    std::vector<BannerViewState> views() const override;
    std::vector<AdvertState> adverts() const;
    std::optional<ShownAdvert> shown() const override;
    // The frequency cap: the real time (engine seconds) from which an interstitial load is
    // answered again (0 when not capped now), when the last interstitial showed (negative
    // for none yet), and how many loads it holds.
    double interstitialCapEnds() const;
    double lastInterstitialShownAt() const { return lastInterstitialShown_; }
    size_t heldByCap() const;

    // AdScreen: the player at the overlay.
    bool closeShown() override;
    bool rewardShown() override;
    bool clickView(uint64_t viewId) override;

private:
    friend class adsim_detail::SimBanner;
    friend class adsim_detail::SimAdCore;

    struct PendingLoad {
        uint64_t seq;  // of its record, which may be dropped before the answer
        AdSimKind kind;
        std::string unitId;
        double due;
        std::function<void(FillPolicy::Answer, const std::string& error)> answer;
    };
    struct PendingInit {
        double due;
        std::function<void(const AdInitStatus&)> done;
    };

    double now() const;
    double capEndsAt() const;
    bool heldByCapNow(const PendingLoad& load, double t) const;
    // Records a load and returns its seq.
    uint64_t record(AdSimKind kind, const std::string& unitId, const AdRequest& request);
    // The record of a load, or null once it was dropped.
    ReceivedRequest* findRequest(uint64_t seq);
    FillPolicy* findPolicy(bool forShow, AdSimKind kind, const std::string& unitId);
    std::pair<FillPolicy::Answer, std::string> decide(bool forShow, AdSimKind kind, const std::string& unitId);
    void queueLoad(uint64_t seq, AdSimKind kind, const std::string& unitId,
                   std::function<void(FillPolicy::Answer, const std::string&)> answer);
    template <class Ad, class Sim>
    void loadFullScreen(AdSimKind kind, const std::string& unitId, const AdRequest& request,
                        AdLoadCallback<Ad> callback);
    void bannerLoad(const std::shared_ptr<adsim_detail::SimBanner>& view, const AdRequest& request);
    void bannerDestroyed(adsim_detail::SimBanner& view);
    void advertShow(const std::shared_ptr<adsim_detail::SimAdCore>& ad);
    void advertDestroyed(adsim_detail::SimAdCore& ad);
    double countdownSeconds(AdSimKind kind) const;
    UiRect rectFor(AdSize size, AdPosition position) const;

    Engine& engine_;
    AdSimConfig config_;
    Random random_;
    // Every view and advert holds a weak copy, so a handle that outlives the network is inert.
    std::shared_ptr<AdSim*> token_;
    bool mainThreadEvents_ = false;
    bool initialized_ = false;
    std::vector<PendingInit> pendingInits_;
    std::vector<PendingLoad> pending_;
    std::deque<ReceivedRequest> requests_;
    uint64_t nextSeq_ = 1;
    std::vector<std::shared_ptr<adsim_detail::SimBanner>> views_;
    std::vector<std::weak_ptr<adsim_detail::SimAdCore>> adverts_;
    std::shared_ptr<adsim_detail::SimAdCore> shown_;
    double lastInterstitialShown_ = -1;
    uint64_t nextId_ = 1;

    std::map<AdSimKind, FillPolicy> kindLoad_, kindShow_;
    std::map<std::string, FillPolicy> unitLoad_, unitShow_;

    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

// Creates the network, registers it with the engine as its AdSdk (and as AdSim, for the
// steering side) and as a system. The engine owns it from then on.
std::shared_ptr<AdSim> installAdSim(Engine& engine, AdSimConfig config = {});

}  // namespace sc
