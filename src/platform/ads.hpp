#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/object.hpp"
#include "platform/ref.hpp"

// The advertising SDK as the game sees it: initialisation, banner views, the three
// full-screen advert kinds, request extras, a main-thread dispatcher and an app-state
// notifier, and what a screen draws of the adverts. One implementation stands behind it:
// the simulated network in backends/adsim.
namespace sc {

// ---------------------------------------------------------------- events

// Identifies one listener of an AdEvent; 0 is "no subscription". Unique in the process,
// so removing a token from an event that never had it is harmless.
using AdSubscription = uint64_t;

inline AdSubscription nextAdSubscription() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// A list of listeners raised in the order they subscribed. A listener may be tied to an
// owner (an object or component): once the owner is destroyed it is dropped, never called.
// Listeners added or removed while the event is being raised take effect for that raise
// too (removed ones are skipped, added ones are not called until the next raise).
// Main thread only.
template <class... Args>
class AdEvent {
public:
    AdSubscription add(std::function<void(Args...)> fn) { return insert(std::move(fn), {}, false); }
    // Tied to `owner`: skipped and dropped once the owner is destroyed.
    AdSubscription add(const Lifetime& owner, std::function<void(Args...)> fn) {
        return insert(std::move(fn), owner.lifeToken(), true);
    }
    // Returns whether the token was a listener of this event.
    bool remove(AdSubscription id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id != id) continue;
            (*it)->active = false;
            entries_.erase(it);
            return true;
        }
        return false;
    }
    void clear() {
        for (auto& e : entries_) e->active = false;
        entries_.clear();
    }
    // Listeners that would be called now.
    size_t size() const {
        size_t n = 0;
        for (auto& e : entries_)
            if (e->alive()) ++n;
        return n;
    }
    void raise(Args... args) {
        prune();
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (!e->alive()) continue;
            auto fn = e->fn;  // the listener may remove itself while it runs
            fn(args...);
        }
    }

private:
    struct Entry {
        AdSubscription id;
        std::function<void(Args...)> fn;
        std::weak_ptr<void> owner;
        bool owned;
        bool active = true;
        bool alive() const { return active && (!owned || !owner.expired()); }
    };
    AdSubscription insert(std::function<void(Args...)> fn, std::weak_ptr<void> owner, bool owned) {
        prune();
        auto e = std::make_shared<Entry>(Entry{nextAdSubscription(), std::move(fn), std::move(owner), owned});
        entries_.push_back(e);
        return e->id;
    }
    void prune() {
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) {
            if (e->alive()) return false;
            e->active = false;
            return true;
        });
    }
    std::vector<std::shared_ptr<Entry>> entries_;
};

// ---------------------------------------------------------------- values

// The SDK's anchor positions for banner views.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

enum class AppState { Background, Foreground };

// The kinds of advert the SDK serves; test unit ids exist per kind.
enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };

inline const char* toString(AdPosition p) {
    switch (p) {
        case AdPosition::Top: return "Top";
        case AdPosition::Bottom: return "Bottom";
        case AdPosition::TopLeft: return "TopLeft";
        case AdPosition::TopRight: return "TopRight";
        case AdPosition::BottomLeft: return "BottomLeft";
        case AdPosition::BottomRight: return "BottomRight";
        case AdPosition::Center: return "Center";
    }
    return "Bottom";
}

inline const char* toString(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait: return "Portrait";
        case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight: return "LandscapeRight";
        case ScreenOrientation::AutoRotation: return "AutoRotation";
    }
    return "AutoRotation";
}

inline const char* toString(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }

// The size of a banner view in density-independent pixels (1 dp = 1 unit of the
// 1280x720 reference layout here).
struct AdSize {
    enum class Kind { Fixed, AnchoredAdaptive };
    // Pass as the width of an adaptive size to mean "as wide as the screen".
    static constexpr int kFullWidth = -1;

    int width = 320;
    int height = 50;
    Kind kind = Kind::Fixed;

    static AdSize banner() { return {320, 50, Kind::Fixed}; }
    static AdSize mediumRectangle() { return {300, 250, Kind::Fixed}; }
    bool operator==(const AdSize&) const = default;
};

// What a load asks of the network. Extras are string pairs ("npa" -> "1").
struct AdRequest {
    std::map<std::string, std::string> extras;
    AdRequest& addExtra(std::string key, std::string value) {
        extras[std::move(key)] = std::move(value);
        return *this;
    }
};

struct AdError {
    std::string message;
};

// Revenue of a paid event: an integer value in the network's unit and an ISO currency code.
struct AdValue {
    std::string currencyCode;
    int64_t value = 0;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// Passed to the initialisation callback; the game does not read it.
struct AdInitStatus {
    bool ready = true;
};

// The SDK's own test unit ids: always fill, never earn money. Ours, not any real network's.
inline constexpr std::string_view kTestBannerUnitId = "adsim-test/banner";
inline constexpr std::string_view kTestInterstitialUnitId = "adsim-test/interstitial";
inline constexpr std::string_view kTestRewardedUnitId = "adsim-test/rewarded";
inline constexpr std::string_view kTestAppOpenUnitId = "adsim-test/app-open";

inline std::string testAdUnitId(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return std::string(kTestBannerUnitId);
        case AdFormat::Interstitial: return std::string(kTestInterstitialUnitId);
        case AdFormat::Rewarded: return std::string(kTestRewardedUnitId);
        case AdFormat::AppOpen: return std::string(kTestAppOpenUnitId);
    }
    return std::string(kTestBannerUnitId);
}

// ---------------------------------------------------------------- views and adverts

// A banner or medium-rectangle view. The SDK displays it as soon as a load succeeds
// (unless it was hidden); destroy removes it for good.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual const std::string& unitId() const = 0;
    virtual AdSize size() const = 0;
    virtual AdPosition position() const = 0;

    AdEvent<> onBannerAdLoaded;
    AdEvent<const AdError&> onBannerAdLoadFailed;
    AdEvent<> onAdImpressionRecorded;
    AdEvent<> onAdClicked;
    AdEvent<> onAdFullScreenContentOpened;
    AdEvent<> onAdFullScreenContentClosed;
    AdEvent<const AdValue&> onAdPaid;
};

// What the three full-screen kinds share. An advert shows once: after it has been shown
// (or failed to show) or destroyed, canShowAd() is false and show does nothing.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual bool canShowAd() const = 0;
    virtual void destroy() = 0;
    virtual const std::string& unitId() const = 0;

    AdEvent<> onAdFullScreenContentOpened;
    AdEvent<> onAdFullScreenContentClosed;
    AdEvent<const AdError&> onAdFullScreenContentFailed;
    AdEvent<> onAdImpressionRecorded;
    AdEvent<> onAdClicked;
    AdEvent<const AdValue&> onAdPaid;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

class RewardedAd : public FullScreenAd {
public:
    // `onReward` runs once, when the player has watched the advert to the end.
    virtual void show(std::function<void(const Reward&)> onReward) = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

// A load's answer: the advert, or an error, or (rarely) neither.
template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

// ---------------------------------------------------------------- on screen

// What a screen tells apart: banner views of the medium-rectangle size are "rectangle",
// every other banner view is "banner".
enum class AdKind { Banner, Rectangle, Interstitial, Rewarded, AppOpen };

// A live (not destroyed) banner or rectangle view, as a renderer draws it.
struct BannerViewState {
    uint64_t id = 0;
    AdKind kind = AdKind::Banner;
    std::string unitId;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    UiRect rect;  // in the screen's dp, top-left origin
    bool loaded = false;
    bool hidden = false;
    bool visible() const { return loaded && !hidden; }
};

// The full-screen advert on screen: an overlay with a countdown and a close control.
struct ShownAdvert {
    uint64_t id = 0;
    AdKind kind = AdKind::Interstitial;
    std::string unitId;
    double secondsLeft = 0;       // real seconds of countdown left
    double countdownSeconds = 0;  // the whole countdown of its kind, real seconds
    bool canClose = false;        // the countdown is over: the overlay offers its close control
    bool rewardGranted = false;
};

// The adverts as the player meets them on screen: what is showing, and the player's
// taps on it. A window's overlay draws it; headless runs and tests press it directly.
class AdScreen {
public:
    virtual ~AdScreen() = default;
    virtual std::vector<BannerViewState> views() const = 0;
    virtual std::optional<ShownAdvert> shown() const = 0;
    // Close the shown advert (false when nothing is shown), or watch the rewarded advert
    // to the end (false when none is shown or it already paid out).
    virtual bool closeShown() = 0;
    virtual bool rewardShown() = 0;
    // The player taps a live view: clicked, then its landing page opens and closes.
    virtual bool clickView(uint64_t viewId) = 0;
};

// ---------------------------------------------------------------- the SDK

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // Raise advert events on the main thread (set before initialise).
    virtual void setRaiseAdEventsOnMainThread(bool on) = 0;
    // Starts the SDK; `done` runs once it is ready.
    virtual void initialize(std::function<void(const AdInitStatus&)> done) = 0;

    // A new view for `unitId`, not loaded yet.
    virtual std::shared_ptr<BannerView> createBannerView(std::string unitId, AdSize size, AdPosition position) = 0;
    // The anchored adaptive size for the current orientation, `width` dp wide (or
    // AdSize::kFullWidth for the whole screen width).
    virtual AdSize currentOrientationAnchoredAdaptiveBannerAdSize(int width) const = 0;

    virtual void loadInterstitial(const std::string& unitId, const AdRequest& request,
                                  AdLoadCallback<InterstitialAd> callback) = 0;
    virtual void loadRewarded(const std::string& unitId, const AdRequest& request,
                              AdLoadCallback<RewardedAd> callback) = 0;
    virtual void loadAppOpen(const std::string& unitId, ScreenOrientation orientation, const AdRequest& request,
                             AdLoadCallback<AppOpenAd> callback) = 0;

    // Runs `action` on the main thread at the next frame tick. Safe from any thread.
    virtual void executeInUpdate(std::function<void()> action) = 0;

    // The app going to the background or coming back to the foreground.
    AdEvent<AppState> appStateChanged;
};

}  // namespace sc
