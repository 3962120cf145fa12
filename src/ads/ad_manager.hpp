#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_settings.hpp"
#include "platform/ads.hpp"
#include "platform/behaviour.hpp"
#include "platform/clock.hpp"

namespace sc {
class Engine;
}

namespace game {

class AdManager;

// Everything callers may do through AdManager::Instance(). The manager implements it; when
// there is no manager a stand-in does, whose calls do nothing (Instance() has already
// logged that it found none), so a caller never has to check.
class AdManagerApi {
public:
    virtual ~AdManagerApi() = default;

    // Consent, start-up, banners and the rectangle.
    virtual void AcceptGDPRConsent() = 0;
    virtual void DoNotAcceptGDPRConsenet() = 0;
    virtual void ShowPrivacy() = 0;
    virtual void IntializeMobileAds() = 0;
    virtual void RequestBannerAdMainMenu() = 0;
    virtual void RequestBannerAdGamePlay() = 0;
    virtual void ShowBanner() = 0;
    virtual void RequestRectangleAd() = 0;
    virtual void HideRectangle() = 0;
    virtual void HandleRectangleAdFailedToLoad(const std::string& err) = 0;

    // Full-screen adverts.
    virtual void RequestInterstitial() = 0;
    virtual void ShowInterstitial() = 0;
    virtual void ReInitializeInit() = 0;
    virtual void HandleInterstitialLoaded() = 0;
    virtual void HandleInterstitialFailedToLoad(const std::string& msg) = 0;
    virtual void CreateAndLoadRewardedAd() = 0;
    virtual void ShowRewardedAd() = 0;
    virtual bool IsRewardedAvailable() = 0;
    virtual void HandleRewardedAdLoaded() = 0;
    virtual void HandleRewardedAdFailedToLoad(const std::string& args) = 0;
    virtual bool IsAppOpenAdAvailable() = 0;
    virtual void DestroyAppOpenAd() = 0;

    // Raised when the player earns a rewarded advert's reward. Subscribe with an owner
    // (`add(*this, ...)`) so a destroyed subscriber is never called, and remove the token
    // when the subscription should end earlier.
    sc::AdEvent<> onRewardedAdComplete;
};

// What AdManager::Instance() returns: the manager, or a stand-in that does nothing. Never
// null, so `AdManager::Instance()->ShowInterstitial();` is always safe.
class AdManagerHandle {
public:
    explicit AdManagerHandle(AdManager* manager);
    AdManagerApi* operator->() const { return target_; }
    AdManagerApi& operator*() const { return *target_; }
    // The manager itself, or null when there is none.
    AdManager* get() const { return manager_; }
    explicit operator bool() const { return manager_ != nullptr; }

private:
    AdManager* manager_;
    AdManagerApi* target_;
};

// The one object through which the game talks to the advertising SDK: consent on the first
// start and its replay, SDK start-up, the single banner, the medium rectangle, and the
// interstitial, rewarded and app-open chains with unit-id rotation and back-off.
class AdManager final : public sc::Behaviour, public AdManagerApi {
public:
    // Settings, set per build in the scene data (see AdSettings).
    std::string privacyPolicyLink;
    sc::Ref<sc::Object> consentDialog;
    sc::ScreenOrientation screenOrientation = sc::ScreenOrientation::AutoRotation;
    std::vector<std::string> appOpenAdIds;
    std::vector<std::string> bannerAdIds;
    std::vector<std::string> interstitalAdIds;
    std::vector<std::string> rewardedAdIds;
    std::string rectangleAdId;
    sc::AdPosition bannerAdPositionMainMenu = sc::AdPosition::Bottom;
    BannerAdType mainMenuBannerType = BannerAdType::SimpleBanner;
    sc::AdPosition gamePlayBannerAdPosition = sc::AdPosition::Top;
    BannerAdType gamePlayBannerType = BannerAdType::SimpleBanner;
    sc::AdPosition rectangleAdPosition = sc::AdPosition::BottomLeft;
    bool useTestAds = false;

    // Copies the per-build settings into the fields above.
    void applySettings(const AdSettings& settings);

    // State. Only the manager writes these; tests and tools read them.
    std::shared_ptr<sc::BannerView> bannerView;
    std::shared_ptr<sc::BannerView> rectangleAdBannerView;
    std::shared_ptr<sc::InterstitialAd> interstitial;
    std::shared_ptr<sc::RewardedAd> rewardedAd;
    std::shared_ptr<sc::AppOpenAd> appOpenAd;
    sc::SystemTime appOpenExpireTime{};  // local clock
    const std::chrono::hours APPOPEN_TIMEOUT{4};
    int interstitialFailedCounter = 0;
    int rewardedFailedCounter = 0;
    int initAdIndex = 0;
    int rewardedIndex = 0;
    bool isInterstitialStopped = false;
    bool isRewardedStopped = false;
    bool initLoaded = false;
    int appOpenIndex = 0;
    int appOpenFailedToLoadCounter = 0;
    bool appOpenStopped = false;

    // Process-wide: the consent answer of this run (false when the process starts).
    static inline bool consent = false;

    // The manager of the run: the cached one while it lives, else the first active manager
    // of the loaded scenes. When there is none it logs "Cannot Find Object of TYpe
    // AdManager" and returns the do-nothing stand-in.
    static AdManagerHandle Instance();
    // Where Instance() writes its log line (information level) while no manager exists. A
    // manager binds its own engine when it is created; the game host binds its engine at
    // start, so the line is written even when no manager was ever created.
    static void bindEngine(sc::Engine& engine);

    // Back-off before retry number `c` (1-based) of a failure chain: 2^min(6, c) seconds.
    static float backOffSeconds(int c);
    // The chains give up on a failure that finds their counter at this value or above.
    static constexpr int kRetryLimit = 20;
    static constexpr const char* kNoVideoToast =
        "Sorry! No Video is available. Kindly Try Again Later or Check Your Internet.";

    // Whether the player has answered the consent question in this run; nothing is
    // requested from the network before.
    bool consentAnswered() const { return consentAnswered_; }

    // AdManagerApi
    void AcceptGDPRConsent() override;
    void DoNotAcceptGDPRConsenet() override;
    void ShowPrivacy() override;
    void IntializeMobileAds() override;
    void RequestBannerAdMainMenu() override;
    void RequestBannerAdGamePlay() override;
    void ShowBanner() override;
    void RequestRectangleAd() override;
    void HideRectangle() override;
    void HandleRectangleAdFailedToLoad(const std::string& err) override;
    void RequestInterstitial() override;
    void ShowInterstitial() override;
    void ReInitializeInit() override;
    void HandleInterstitialLoaded() override;
    void HandleInterstitialFailedToLoad(const std::string& msg) override;
    void CreateAndLoadRewardedAd() override;
    void ShowRewardedAd() override;
    bool IsRewardedAvailable() override;
    void HandleRewardedAdLoaded() override;
    void HandleRewardedAdFailedToLoad(const std::string& args) override;
    bool IsAppOpenAdAvailable() override;
    void DestroyAppOpenAd() override;

protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

private:
    void PrintStatus(const std::string& message);
    sc::AdRequest CreateAdRequest() const;
    void CreateBannerView(int idIndex, BannerAdType type, sc::AdPosition pos);
    void RequestInit(int initIndex);
    void LoadRewardedAd();
    void RequestRewarded();
    void RequestAndLoadAppOpenAd();
    void LoadAppOpenAgain();
    void ShowAppOpneAdIfAvailable();
    void OnAppStateChanged(sc::AppState state);
    void OnInitializationComplete();

    void subscribeBanner(sc::BannerView& view);
    void subscribeRectangle(sc::BannerView& view);
    void subscribeInterstitial(sc::InterstitialAd& ad);
    void subscribeRewarded(sc::RewardedAd& ad);
    void subscribeAppOpen(sc::AppOpenAd& ad);
    void HandleAppOpenFailedToShow(const std::string& message);
    void HandleReward(const sc::Reward& reward);

    // Runs `action` on this manager at the next frame tick, unless it is gone by then.
    void dispatch(std::function<void(AdManager&)> action);
    // False (with a log line) while no request may leave: no SDK, or consent unanswered.
    bool mayRequest(const char* what);
    // The unit id of a list entry, or nullopt (with an index error logged) when it is missing.
    std::optional<std::string> entry(const std::vector<std::string>& list, int index, const char* listName);
    static void advance(int& position, const std::vector<std::string>& list);

    // The cached manager of the run (weak: reads empty once its object is destroyed).
    static inline sc::Ref<AdManager> instance;

    sc::AdSdk* sdk_ = nullptr;
    sc::AdSubscription appStateSubscription_ = 0;
    bool consentAnswered_ = false;
    // Made by a later load of the boot scene while the run's manager lives on: it answers
    // the consent flow of its scene but requests nothing and dies with the scene.
    sc::Ref<AdManager> original_;
};

}  // namespace game
