/*
 * Stands in for an ad network inside the engine, with no real network behind it. Loads and
 * initialisations are only queued by the calls; beforeFrame answers them once their latency has
 * passed, asking the fill policies for the outcome at that moment. A filled full-screen load gives
 * the caller a handle, and showing it comes back through the token to the one shown advert, which
 * stays until it is closed or destroyed. Banners take the same load queue but stay in their own
 * list until destroyed. Callbacks run in the middle of these steps and may call back in, so state
 * is settled before each event is raised.
 */
#include "backends/adsim/ad_sim.hpp"

#include <algorithm>
#include <cmath>

namespace sc {

namespace {
// Slack, in seconds, for comparing times that were built by adding. 0.1 + 0.2 is slightly more
// than 0.3 in doubles, so without it a load due at exactly this frame's time could slip to the
// next frame.
constexpr double kEpsilon = 1e-9;
constexpr std::string_view kLoadError = "No fill.";
constexpr std::string_view kShowError = "The ad failed to show.";
constexpr std::string_view kInvalidUnit = "Invalid ad unit id.";
constexpr std::string_view kAlreadyShowing = "Another ad is already being shown.";
}  // namespace

const char* toString(AdSimKind kind) {
    switch (kind) {
        case AdSimKind::Banner: return "banner";
        case AdSimKind::Rectangle: return "rectangle";
        case AdSimKind::Interstitial: return "interstitial";
        case AdSimKind::Rewarded: return "rewarded";
        case AdSimKind::AppOpen: return "appOpen";
    }
    return "banner";
}

// Accepts the spellings toString(AdSimKind) gives, so a printed kind reads back as itself, plus
// two more for app open. Matching is case-sensitive; an unknown name gives nullopt rather than a
// default kind.
std::optional<AdSimKind> adSimKindByName(std::string_view name) {
    if (name == "banner") return AdSimKind::Banner;
    if (name == "rectangle") return AdSimKind::Rectangle;
    if (name == "interstitial") return AdSimKind::Interstitial;
    if (name == "rewarded") return AdSimKind::Rewarded;
    if (name == "appOpen" || name == "app-open" || name == "appopen") return AdSimKind::AppOpen;
    return std::nullopt;
}

const char* toString(ReceivedRequest::Outcome outcome) {
    switch (outcome) {
        case ReceivedRequest::Outcome::Pending: return "pending";
        case ReceivedRequest::Outcome::Filled: return "filled";
        case ReceivedRequest::Outcome::Failed: return "failed";
        case ReceivedRequest::Outcome::Empty: return "empty";
        case ReceivedRequest::Outcome::Cancelled: return "cancelled";
    }
    return "pending";
}

const char* toString(AdvertState::Stage stage) {
    switch (stage) {
        case AdvertState::Stage::Ready: return "ready";
        case AdvertState::Stage::Showing: return "showing";
        case AdvertState::Stage::Used: return "used";
        case AdvertState::Stage::Destroyed: return "destroyed";
    }
    return "ready";
}

// ---------------------------------------------------------------- handles

namespace adsim_detail {

// Handles reach the network through a token, so one that outlives it does nothing.
using SimToken = std::weak_ptr<AdSim*>;

// The result is a raw pointer that holds nothing alive: use it within the current call and lock
// again next time, never store it.
inline AdSim* lock(const SimToken& token) {
    auto p = token.lock();
    return p ? *p : nullptr;
}

class SimBanner final : public BannerView, public std::enable_shared_from_this<SimBanner> {
public:
    SimBanner(SimToken sim, uint64_t id, std::string unitId, AdSize size, AdPosition position)
        : sim_(std::move(sim)), id_(id), unit_(std::move(unitId)), size_(size), position_(position) {}

    void loadAd(const AdRequest& request) override {
        AdSim* sim = lock(sim_);
        if (!sim || destroyed_) return;
        sim->bannerLoad(shared_from_this(), request);
    }
    // Only flips the flag. Impression and paid events come from a load answered while the view is
    // visible, so showing a banner that loaded while hidden raises neither.
    void show() override {
        if (!destroyed_) hidden_ = false;
    }
    void hide() override {
        if (!destroyed_) hidden_ = true;
    }
    void destroy() override {
        if (destroyed_) return;
        // The network's list may hold the last reference, and bannerDestroyed erases it. This copy
        // keeps the object alive until the function has returned.
        auto keep = shared_from_this();
        destroyed_ = true;
        loaded_ = false;
        if (AdSim* sim = lock(sim_)) sim->bannerDestroyed(*this);
    }
    const std::string& unitId() const override { return unit_; }
    AdSize size() const override { return size_; }
    AdPosition position() const override { return position_; }

    // Derived from the size, so the same unit id is logged, and matched to a kind policy, as a
    // rectangle or a banner depending on the size the view was created with.
    AdSimKind kind() const { return size_ == AdSize::mediumRectangle() ? AdSimKind::Rectangle : AdSimKind::Banner; }

    SimToken sim_;
    uint64_t id_;
    std::string unit_;
    AdSize size_;
    AdPosition position_;
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
};

// The state common to the full-screen adverts, free of their public interfaces, so the network can
// hold and drive them through one type whatever their kind.
class SimAdCore {
public:
    SimAdCore(SimToken sim, uint64_t id, AdSimKind kind, std::string unitId, double loadedAt)
        : sim_(std::move(sim)), id_(id), kind_(kind), unit_(std::move(unitId)), loadedAt_(loadedAt) {}
    virtual ~SimAdCore() = default;
    // The events live in the public interface, which this class does not derive from; SimAdOf
    // hands back itself, and that is how the network raises them.
    virtual FullScreenAd& events() = 0;

    // An advert can be shown once: in any stage but Ready the call does nothing and raises no
    // failure event. The reward callback is stored before advertShow because rewardShown reads it
    // from the advert later.
    void doShow(std::function<void(const Reward&)> onReward) {
        AdSim* sim = lock(sim_);
        if (!sim || stage_ != AdvertState::Stage::Ready) return;
        onReward_ = std::move(onReward);
        sim->advertShow(self_.lock());
    }
    void doDestroy() {
        if (stage_ == AdvertState::Stage::Destroyed) return;
        // Resetting the shown advert in advertDestroyed may drop the last reference; this one
        // keeps the object valid until the end of the call.
        auto keep = self_.lock();
        stage_ = AdvertState::Stage::Destroyed;
        if (AdSim* sim = lock(sim_)) sim->advertDestroyed(*this);
    }

    SimToken sim_;
    // Set by loadFullScreen right after construction. Without it doShow would pass a null pointer
    // on, which advertShow ignores, and the advert would never open.
    std::weak_ptr<SimAdCore> self_;
    uint64_t id_;
    AdSimKind kind_;
    std::string unit_;
    double loadedAt_;
    double shownAt_ = 0;
    AdvertState::Stage stage_ = AdvertState::Stage::Ready;
    std::function<void(const Reward&)> onReward_;
    bool rewardGranted_ = false;
};

// Joins a public advert interface with the common core, so each concrete kind adds only its own
// show signature.
template <class Base>
class SimAdOf : public Base, public SimAdCore {
public:
    SimAdOf(SimToken sim, uint64_t id, AdSimKind kind, std::string unitId, double loadedAt)
        : SimAdCore(std::move(sim), id, kind, std::move(unitId), loadedAt) {}
    bool canShowAd() const override { return stage_ == AdvertState::Stage::Ready; }
    void destroy() override { doDestroy(); }
    const std::string& unitId() const override { return unit_; }
    FullScreenAd& events() override { return *this; }
};

class SimInterstitial final : public SimAdOf<InterstitialAd> {
public:
    SimInterstitial(SimToken sim, uint64_t id, AdSimKind kind, std::string unitId, double loadedAt)
        : SimAdOf(std::move(sim), id, kind, std::move(unitId), loadedAt) {}
    void show() override { doShow({}); }
};

class SimRewarded final : public SimAdOf<RewardedAd> {
public:
    SimRewarded(SimToken sim, uint64_t id, AdSimKind kind, std::string unitId, double loadedAt)
        : SimAdOf(std::move(sim), id, kind, std::move(unitId), loadedAt) {}
    void show(std::function<void(const Reward&)> onReward) override { doShow(std::move(onReward)); }
};

class SimAppOpen final : public SimAdOf<AppOpenAd> {
public:
    SimAppOpen(SimToken sim, uint64_t id, AdSimKind kind, std::string unitId, double loadedAt)
        : SimAdOf(std::move(sim), id, kind, std::move(unitId), loadedAt) {}
    void show() override { doShow({}); }
};

}  // namespace adsim_detail

using adsim_detail::SimAdCore;
using adsim_detail::SimBanner;

// ---------------------------------------------------------------- the network

AdSim::AdSim(Engine& engine, AdSimConfig config)
    : engine_(engine), config_(std::move(config)), random_(config_.seed), token_(std::make_shared<AdSim*>(this)) {}

AdSim::~AdSim() {
    // The token goes first: a handler or handle released by the next two lines that still calls
    // destroy() then finds no network, instead of changing lists that are being torn down.
    token_.reset();
    shown_.reset();
    views_.clear();
}

// The one clock behind latencies, caps and countdowns. Times from the game clock must not be mixed
// in; the request log keeps that one separately.
double AdSim::now() const { return engine_.time().unscaledTime(); }

// The later of the opening quiet period and the gap after the last interstitial. With a quiet
// start of 30 s, a cap of 60 s and one shown at 50 s, it gives 110. A negative last-shown time
// means none has been shown yet.
double AdSim::capEndsAt() const {
    double ends = config_.quietStartSeconds;
    if (config_.interstitialCapSeconds > 0 && lastInterstitialShown_ >= 0)
        ends = std::max(ends, lastInterstitialShown_ + config_.interstitialCapSeconds);
    return ends;
}

// Gives 0 when nothing is being held back, so callers need not compare a past time with the clock.
double AdSim::interstitialCapEnds() const {
    const double ends = capEndsAt();
    return ends > now() + kEpsilon ? ends : 0;
}

// The cap delays the answer to an interstitial load; it neither fails the load nor blocks showing
// an advert that is already loaded.
bool AdSim::heldByCapNow(const PendingLoad& load, double t) const {
    return load.kind == AdSimKind::Interstitial && t + kEpsilon < capEndsAt();
}

// Counts only loads whose latency is over and which wait for the cap alone; those still within
// their latency are left out.
size_t AdSim::heldByCap() const {
    const double t = now();
    return size_t(std::count_if(pending_.begin(), pending_.end(),
                                [&](const PendingLoad& p) { return p.due <= t + kEpsilon && heldByCapNow(p, t); }));
}

// Each call gets its own answer after the latency, even when an earlier one has already completed.
// Loads do not wait for it.
void AdSim::initialize(std::function<void(const AdInitStatus&)> done) {
    pendingInits_.push_back(PendingInit{now() + config_.initLatency, std::move(done)});
}

// The network keeps a strong reference, so a view stays on screen after the caller drops its
// handle, until destroy(). Ids come from the counter the adverts use too, so no view shares one
// with an advert.
std::shared_ptr<BannerView> AdSim::createBannerView(std::string unitId, AdSize size, AdPosition position) {
    auto view = std::make_shared<SimBanner>(token_, nextId_++, std::move(unitId), size, position);
    views_.push_back(view);
    return view;
}

AdSize AdSim::currentOrientationAnchoredAdaptiveBannerAdSize(int width) const {
    // Heights follow the screen, not the width asked for: a 640 high screen gives 64, while 400
    // gives 40, raised to 50, and 1000 gives 100, lowered to 90.
    int w = width == AdSize::kFullWidth || width <= 0 ? config_.screenWidth : std::min(width, config_.screenWidth);
    // About a tenth of the screen's height, kept between the classic 50 dp and 90 dp banners.
    int h = std::clamp(static_cast<int>(std::lround(config_.screenHeight * 0.1)), 50, 90);
    return AdSize{w, h, AdSize::Kind::AnchoredAdaptive};
}

// Numbers rise by one and records leave only at the front, which findRequest relies on. At least
// one record is kept even with a limit of 0, so reading the back after trimming is valid.
uint64_t AdSim::record(AdSimKind kind, const std::string& unitId, const AdRequest& request) {
    ReceivedRequest r;
    r.seq = nextSeq_++;
    r.kind = kind;
    r.unitId = unitId;
    r.extras = request.extras;
    r.realTime = now();
    r.gameTime = engine_.time().time();
    requests_.push_back(std::move(r));
    while (requests_.size() > std::max<size_t>(config_.requestLogLimit, 1)) requests_.pop_front();
    return requests_.back().seq;
}

ReceivedRequest* AdSim::findRequest(uint64_t seq) {
    // Records are contiguous in seq: the front one tells where seq sits.
    if (requests_.empty() || seq < requests_.front().seq) return nullptr;
    // With 40 at the front, number 42 sits at index 2. The check above keeps this unsigned
    // subtraction from wrapping for a record already dropped from the log.
    const uint64_t at = seq - requests_.front().seq;
    return at < requests_.size() ? &requests_[static_cast<size_t>(at)] : nullptr;
}

void AdSim::queueLoad(uint64_t seq, AdSimKind kind, const std::string& unitId,
                      std::function<void(FillPolicy::Answer, const std::string&)> answer) {
    pending_.push_back(PendingLoad{seq, kind, unitId, now() + config_.loadLatency, std::move(answer)});
}

// A policy for the unit id wins over one for its kind. The pointer leads into the map, so that
// next() advances the stored policy and not a copy.
FillPolicy* AdSim::findPolicy(bool forShow, AdSimKind kind, const std::string& unitId) {
    auto& units = forShow ? unitShow_ : unitLoad_;
    if (auto it = units.find(unitId); it != units.end()) return &it->second;
    auto& kinds = forShow ? kindShow_ : kindLoad_;
    if (auto it = kinds.find(kind); it != kinds.end()) return &it->second;
    return nullptr;
}

// An empty unit id fails before any policy is asked, so it uses up no answer. Without a policy
// everything fills. The error text is filled in for every policy answer, and callers read it only
// on a failure.
std::pair<FillPolicy::Answer, std::string> AdSim::decide(bool forShow, AdSimKind kind, const std::string& unitId) {
    if (unitId.empty()) return {FillPolicy::Answer::Fail, std::string(kInvalidUnit)};
    FillPolicy* p = findPolicy(forShow, kind, unitId);
    if (!p) return {FillPolicy::Answer::Fill, {}};
    auto answer = p->next(random_);
    std::string error = p->errorMessage.empty() ? std::string(forShow ? kShowError : kLoadError) : p->errorMessage;
    return {answer, error};
}

template <class Ad, class Sim>
void AdSim::loadFullScreen(AdSimKind kind, const std::string& unitId, const AdRequest& request,
                           AdLoadCallback<Ad> callback) {
    const uint64_t seq = record(kind, unitId, request);
    // Runs later, from beforeFrame. The three outcomes reach the caller as an advert without
    // error, an error without advert, or neither when the answer is empty.
    queueLoad(seq, kind, unitId, [this, kind, unitId, callback = std::move(callback)](FillPolicy::Answer a, const std::string& err) {
        if (a == FillPolicy::Answer::Fill) {
            auto ad = std::make_shared<Sim>(token_, nextId_++, kind, unitId, now());
            ad->self_ = ad;
            // The list holds weak references only: an advert lives as long as its caller, or the
            // screen, keeps it. Dead entries are dropped here so the list does not grow with every
            // load.
            std::erase_if(adverts_, [](const std::weak_ptr<SimAdCore>& w) { return w.expired(); });
            adverts_.push_back(ad);
            callback(ad, std::nullopt);
        } else if (a == FillPolicy::Answer::Fail) {
            callback(nullptr, AdError{err});
        } else {
            callback(nullptr, std::nullopt);
        }
    });
}

void AdSim::loadInterstitial(const std::string& unitId, const AdRequest& request,
                             AdLoadCallback<InterstitialAd> callback) {
    loadFullScreen<InterstitialAd, adsim_detail::SimInterstitial>(AdSimKind::Interstitial, unitId, request,
                                                                   std::move(callback));
}

void AdSim::loadRewarded(const std::string& unitId, const AdRequest& request, AdLoadCallback<RewardedAd> callback) {
    loadFullScreen<RewardedAd, adsim_detail::SimRewarded>(AdSimKind::Rewarded, unitId, request, std::move(callback));
}

void AdSim::loadAppOpen(const std::string& unitId, ScreenOrientation orientation, const AdRequest& request,
                        AdLoadCallback<AppOpenAd> callback) {
    (void)orientation;  // the simulated creative fits any orientation
    loadFullScreen<AppOpenAd, adsim_detail::SimAppOpen>(AdSimKind::AppOpen, unitId, request, std::move(callback));
}

void AdSim::bannerLoad(const std::shared_ptr<SimBanner>& view, const AdRequest& request) {
    const uint64_t seq = record(view->kind(), view->unit_, request);
    // Weak, so that a queued load does not prolong the life of a destroyed view.
    std::weak_ptr<SimBanner> weak = view;
    queueLoad(seq, view->kind(), view->unit_, [this, weak, seq](FillPolicy::Answer a, const std::string& err) {
        auto v = weak.lock();
        if (!v || v->destroyed_) {
            // beforeFrame has already written the policy's outcome into this record; a view
            // destroyed while waiting overwrites it. The record may be gone from the log by now,
            // hence the null check.
            if (ReceivedRequest* r = findRequest(seq)) r->outcome = ReceivedRequest::Outcome::Cancelled;
            return;
        }
        if (a == FillPolicy::Answer::Fill) {
            v->loaded_ = true;
            v->onBannerAdLoaded.raise();
            // Checked again because a handler of the loaded event may just have destroyed or
            // hidden the view.
            if (!v->destroyed_ && !v->hidden_) {
                v->onAdImpressionRecorded.raise();
                v->onAdPaid.raise(AdValue{config_.currencyCode, config_.paidValue});
            }
        } else {
            // A banner has no empty answer: the network reports no fill.
            v->onBannerAdLoadFailed.raise(AdError{err.empty() ? std::string(kLoadError) : err});
        }
    });
}

void AdSim::bannerDestroyed(SimBanner& view) {
    std::erase_if(views_, [&](const std::shared_ptr<SimBanner>& v) { return v.get() == &view; });
}

double AdSim::countdownSeconds(AdSimKind kind) const {
    switch (kind) {
        case AdSimKind::Rewarded: return config_.rewardedSeconds;
        case AdSimKind::AppOpen: return config_.appOpenSeconds;
        default: return config_.interstitialSeconds;
    }
}

void AdSim::advertShow(const std::shared_ptr<SimAdCore>& ad) {
    if (!ad) return;
    // The policy is asked before the check for another advert on screen, so a show refused for
    // that reason still uses up one of its answers.
    auto [answer, error] = decide(true, ad->kind_, ad->unit_);
    if (answer == FillPolicy::Answer::Fill && shown_ && shown_ != ad) {
        answer = FillPolicy::Answer::Fail;
        error = std::string(kAlreadyShowing);
    }
    if (answer != FillPolicy::Answer::Fill) {
        // A failed show spends the advert. The stage changes before the event, so a handler that
        // asks canShowAd gets false and knows to load a new one.
        ad->stage_ = AdvertState::Stage::Used;
        ad->events().onAdFullScreenContentFailed.raise(AdError{error.empty() ? std::string(kShowError) : error});
        return;
    }
    ad->stage_ = AdvertState::Stage::Showing;
    ad->shownAt_ = now();
    // Starts the cap interval from the opening of the advert, not from its closing.
    if (ad->kind_ == AdSimKind::Interstitial) lastInterstitialShown_ = ad->shownAt_;
    shown_ = ad;
    ad->events().onAdFullScreenContentOpened.raise();
    ad->events().onAdImpressionRecorded.raise();
    ad->events().onAdPaid.raise(AdValue{config_.currencyCode, config_.paidValue});
}

void AdSim::advertDestroyed(SimAdCore& ad) {
    // A destroyed advert leaves the screen without a closed event.
    if (shown_.get() == &ad) shown_.reset();
}

// Closes whatever the countdown says; canClose in shown() tells whether it has run out. It grants
// no reward.
bool AdSim::closeShown() {
    if (!shown_) return false;
    // The slot is emptied before the closed event so that a handler can show another advert at
    // once, while the local reference keeps this one alive through the event.
    auto ad = std::move(shown_);
    shown_.reset();
    ad->stage_ = AdvertState::Stage::Used;
    ad->events().onAdFullScreenContentClosed.raise();
    return true;
}

bool AdSim::rewardShown() {
    if (!shown_ || shown_->kind_ != AdSimKind::Rewarded || shown_->rewardGranted_) return false;
    auto ad = shown_;
    // Marked before the callback runs, so a nested call returns false and the reward is paid once.
    // The local copies keep advert and callback alive if the callback destroys the advert.
    ad->rewardGranted_ = true;
    if (ad->onReward_) {
        auto call = ad->onReward_;
        call(Reward{config_.rewardType, config_.rewardAmount});
    }
    return true;
}

bool AdSim::clickView(uint64_t viewId) {
    for (auto& v : views_) {
        if (v->id_ != viewId) continue;
        if (!v->loaded_ || v->hidden_) return false;
        // A handler may destroy the view, which erases its entry from the list and leaves v
        // dangling; the copy stays valid, and the loop is left straight afterwards.
        auto keep = v;
        keep->onAdClicked.raise();
        keep->onAdFullScreenContentOpened.raise();
        keep->onAdFullScreenContentClosed.raise();
        return true;
    }
    return false;
}

void AdSim::notifyAppState(AppState state) { appStateChanged.raise(state); }

// May be called from another thread. Only this queue is guarded by the mutex; the rest of the
// state belongs to the thread that runs beforeFrame.
void AdSim::executeInUpdate(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(action));
}

size_t AdSim::queuedActions() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

void AdSim::beforeFrame() {
    // Actions queued during the last frame; what they queue runs next frame.
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // The lock is released before the actions run, because an action that calls
        // executeInUpdate would otherwise lock the same mutex twice.
        actions.swap(queue_);
    }
    for (auto& a : actions) a();

    const double t = now();
    std::vector<PendingInit> inits;
    // Due entries are moved out before any callback runs: a callback may queue another entry,
    // which would disturb the list during the walk. The loads below follow the same pattern.
    std::erase_if(pendingInits_, [&](PendingInit& p) {
        if (p.due > t + kEpsilon) return false;
        inits.push_back(std::move(p));
        return true;
    });
    for (auto& p : inits) {
        // Set before the callback, so code called from it already finds the network initialised.
        initialized_ = true;
        if (p.done) p.done(AdInitStatus{});
    }

    std::vector<PendingLoad> due;
    std::erase_if(pending_, [&](PendingLoad& p) {
        // The cap is judged once for the whole batch. If the first callback shows an interstitial,
        // other interstitial loads already taken out are still answered in this frame.
        if (p.due > t + kEpsilon || heldByCapNow(p, t)) return false;
        due.push_back(std::move(p));
        return true;
    });
    for (auto& p : due) {
        // Policies are asked here and not when the load was requested, so a policy changed in the
        // meantime applies to loads already waiting.
        auto [answer, error] = decide(false, p.kind, p.unitId);
        if (ReceivedRequest* r = findRequest(p.seq))
            r->outcome = answer == FillPolicy::Answer::Fill   ? ReceivedRequest::Outcome::Filled
                         : answer == FillPolicy::Answer::Fail ? ReceivedRequest::Outcome::Failed
                                                              : ReceivedRequest::Outcome::Empty;
        p.answer(answer, error);
    }

    if (config_.rewardWhenCountdownEnds && shown_ && shown_->kind_ == AdSimKind::Rewarded &&
        !shown_->rewardGranted_ && t + kEpsilon >= shown_->shownAt_ + config_.rewardedSeconds)
        rewardShown();
}

// ---------------------------------------------------------------- steering and state

void AdSim::setLoadPolicy(AdSimKind kind, FillPolicy policy) { kindLoad_.insert_or_assign(kind, std::move(policy)); }
// Replaces an earlier policy for the unit together with any progress it had made; the new one
// starts from the state it is passed in.
void AdSim::setLoadPolicy(const std::string& unitId, FillPolicy policy) {
    unitLoad_.insert_or_assign(unitId, std::move(policy));
}
void AdSim::setShowPolicy(AdSimKind kind, FillPolicy policy) { kindShow_.insert_or_assign(kind, std::move(policy)); }
void AdSim::setShowPolicy(const std::string& unitId, FillPolicy policy) {
    unitShow_.insert_or_assign(unitId, std::move(policy));
}

void AdSim::clearPolicies() {
    kindLoad_.clear();
    kindShow_.clear();
    unitLoad_.clear();
    unitShow_.clear();
}

// Returns copies, so asking them for an answer does not advance the policies in use. The prefix
// keeps a unit id apart from a kind of the same name.
std::vector<AdSim::PolicyEntry> AdSim::policies() const {
    std::vector<PolicyEntry> out;
    for (auto& [k, p] : kindLoad_) out.push_back({std::string("kind:") + toString(k), false, p});
    for (auto& [u, p] : unitLoad_) out.push_back({"unit:" + u, false, p});
    for (auto& [k, p] : kindShow_) out.push_back({std::string("kind:") + toString(k), true, p});
    for (auto& [u, p] : unitShow_) out.push_back({"unit:" + u, true, p});
    return out;
}

std::vector<ReceivedRequest> AdSim::requestsOf(AdSimKind kind) const {
    std::vector<ReceivedRequest> out;
    for (auto& r : requests_)
        if (r.kind == kind) out.push_back(r);
    return out;
}

// y grows downwards from the top edge, and x starts centred for the positions that name no side.
// On a 360 x 640 screen a 320 x 50 banner at the bottom gets x = 20 and y = 590.
UiRect AdSim::rectFor(AdSize size, AdPosition position) const {
    const float W = static_cast<float>(config_.screenWidth), H = static_cast<float>(config_.screenHeight);
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    float x = (W - w) / 2, y = 0;
    switch (position) {
        case AdPosition::Top: break;
        case AdPosition::Bottom: y = H - h; break;
        case AdPosition::TopLeft: x = 0; break;
        case AdPosition::TopRight: x = W - w; break;
        case AdPosition::BottomLeft: x = 0, y = H - h; break;
        case AdPosition::BottomRight: x = W - w, y = H - h; break;
        case AdPosition::Center: y = (H - h) / 2; break;
    }
    UiRect r;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    return r;
}

std::vector<BannerViewState> AdSim::views() const {
    std::vector<BannerViewState> out;
    for (auto& v : views_) {
        BannerViewState s;
        s.id = v->id_;
        s.kind = v->kind();
        s.unitId = v->unit_;
        s.size = v->size_;
        s.position = v->position_;
        s.rect = rectFor(v->size_, v->position_);
        s.loaded = v->loaded_;
        s.hidden = v->hidden_;
        out.push_back(std::move(s));
    }
    return out;
}

// Used and destroyed adverts are still listed while someone holds their handle; the stage tells
// them apart.
std::vector<AdvertState> AdSim::adverts() const {
    std::vector<AdvertState> out;
    for (auto& w : adverts_) {
        auto a = w.lock();
        if (!a) continue;
        out.push_back(AdvertState{a->id_, a->kind_, a->unit_, a->stage_, a->loadedAt_});
    }
    return out;
}

std::optional<ShownAdvert> AdSim::shown() const {
    if (!shown_) return std::nullopt;
    ShownAdvert s;
    s.id = shown_->id_;
    s.kind = shown_->kind_;
    s.unitId = shown_->unit_;
    s.countdownSeconds = countdownSeconds(shown_->kind_);
    // Derived from the opening time at each call, with no timer to keep. Shown at 100 s with a 30
    // s countdown, it has 18 s left at 112 s, and stays at 0 once the countdown is over.
    s.secondsLeft = std::max(0.0, shown_->shownAt_ + s.countdownSeconds - now());
    s.canClose = s.secondsLeft <= kEpsilon;
    s.rewardGranted = shown_->rewardGranted_;
    return s;
}

// The same object is provided under three types, so game code, steering code and the screen share
// one state. addSystem receives a plain pointer, so a shared reference must outlast the engine's
// use of the system.
std::shared_ptr<AdSim> installAdSim(Engine& engine, AdSimConfig config) {
    auto sim = std::make_shared<AdSim>(engine, std::move(config));
    engine.provide<AdSdk>(sim);
    engine.provide<AdSim>(sim);
    engine.provide<AdScreen>(sim);
    engine.addSystem(sim.get());
    return sim;
}

}  // namespace sc
