#include "autoplay.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <set>
#include <string_view>

#include "arena/game_manager.hpp"
#include "backends/adsim/ad_sim.hpp"
#include "core/pref_keys.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "scenes/arena_scene.hpp"
#include "scenes/boot_scene.hpp"
#include "scenes/home_scene.hpp"
#include "scenes/daily_reward_screen.hpp"
#include "scenes/main_menu_scene.hpp"
#include "scenes/timed_scene.hpp"
#include "timed/game_manager_script.hpp"

namespace app {

namespace {

namespace menu = game::menu_paths;
namespace arena = game::arena_paths;
namespace timed = game::timed_paths;
namespace hub = game::home_paths;
constexpr int kTimedLevels = 20;

constexpr int kModes = 5;
// The levels of each mode, as the level selection shows them (modes 2 and 3 hide 11..15).
constexpr std::array<int, kModes + 1> kLevelsInMode = {0, 15, 10, 10, 15, 15};
constexpr int kCampaignLevels = 15 + 10 + 10 + 15 + 15;
// Five levels won in modes 1, 3 and 4 open the next mode of the chain (the tip says so).
constexpr int kLevelThatOpensAMode = 5;
// A level lost this many times in a row is left for good, and its mode with it.
constexpr int kAttemptsPerLevel = 3;
// Frames between two looks at the screen, at 60 frames a second.
constexpr int kMenuLook = 6;    // 0.1 s
constexpr int kLevelLook = 15;  // 0.25 s
// A level still running after this much real time is given up: paused and left.
constexpr double kLevelGiveUpSeconds = 300;
// Nothing pressed, won or lost for this long: the campaign is stuck somewhere.
constexpr double kStuckSeconds = 900;
// The car shop's coin display animates for 0.4 s after a purchase.
constexpr double kCoinsSettleSeconds = 0.6;
// Fewer log lines kept than the engine's default: a campaign runs for hours of game time.
constexpr size_t kLogLines = 20000;

// The first whole number in a text ("1200$", " 3000 $ "); 0 when there is none.
int64_t numberIn(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 40);
    return value;
}

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

int64_t peakResidentBytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

class Campaign {
public:
    Campaign(game::GameHost& host, const AutoplayOptions& options)
        : host_(host), engine_(host.engine()), options_(options) {}

    AutoplaySummary run();

private:
    enum class Outcome { None, Won, Lost };
    // One run of a level scene, from its start to its win or loss.
    struct LevelRun {
        sc::Ref<game::GameManager> gm;  // the controller of the scene instance being played
        int mode = 0;
        int level = 0;
        double startedAt = 0;
        bool vsConfirmed = false;
        bool autopilot = false;
        bool offerAnswered = false;  // the second-chance offer on screen now was answered
        bool leaving = false;        // given up: paused, on the way home
        bool passed = false;         // it crossed a finish: the level is won from there on
        Outcome outcome = Outcome::None;
    };
    // One run of a timed level, from its start to its win or loss.
    struct TimedRun {
        sc::Ref<game::GameManagerScript> gm;
        bool active = false;
        int level = 0;
        double startedAt = 0;
        bool autopilot = false;
        bool offerAnswered = false;  // the watch control of the offer on screen now was pressed
        Outcome outcome = Outcome::None;
    };
    // One visit of the car shop.
    struct ShopVisit {
        bool open = false;
        int index = 0;  // the car on the stand
        int best = 0;   // the best car it owns
        bool scanning = true;
        bool buying = false;
        double settleUntil = 0;  // the coin display animates after a purchase
        std::string buyingName;
        int64_t buyingPrice = 0;
    };
    // One opening of the level selection.
    struct Selection {
        bool open = false;
        bool modePressed = false;
    };

    // Looking and pressing.
    sc::Object* object(const std::string& path) const { return engine_.find(path); }
    bool visible(const std::string& path) const {
        const sc::Object* o = object(path);
        return o && o->activeInHierarchy();
    }
    bool activeSelf(const std::string& path) const {
        const sc::Object* o = object(path);
        return o && o->activeSelf();
    }
    std::string text(const std::string& path) const {
        const sc::Object* o = object(path);
        const sc::Text* t = o ? o->get<sc::Text>() : nullptr;
        return t ? t->text : std::string();
    }
    bool tap(const std::string& path);
    double now() const { return engine_.time().unscaledTime(); }
    void noteProgress() { lastProgress_ = now(); }

    // One look at the screen: presses at most one control and says how many frames to run.
    int step();
    void runFrames(int frames);
    void watchAdvert();
    void observeCoins();
    int boot();
    int mainMenu();
    int dailyReward();
    int carShop();
    int levelSelection();
    int level(int mode);
    int timedHub();
    int timedLevel();
    void endTimedRun(Outcome outcome, bool timeOver);
    bool wantTimed() const { return !timedDone_ && (options_.timedLevelsFirst || arenaDone_); }
    void startRun(game::GameManager& gm, int mode);
    void endRun(Outcome outcome);
    bool modeOpen(int mode) const;
    int pickMode();
    void end(std::string why, bool stuck = false);
    std::string limitText() const {
        const int n = *options_.levels;
        return "played the " + std::to_string(n) + (n == 1 ? " level run" : " level runs") + " it was asked for";
    }
    std::string screenDescription() const;

    // Progress.
    void drawProgress(const std::string& note);
    void echo(const sc::LogLine& line);

    game::GameHost& host_;
    sc::Engine& engine_;
    AutoplayOptions options_;
    AutoplaySummary summary_;
    bool ended_ = false;
    std::string bar_;  // the progress bar on the terminal now
    double lastProgress_ = 0;
    int64_t lastCoins_ = 0;

    // What the campaign knows of the game, from what it saw and did.
    int currentMode_ = 1;
    std::set<int> knownOpenModes_;
    std::array<std::set<int>, kModes + 1> won_{};
    std::array<bool, kModes + 1> modeDone_{};
    std::array<bool, kModes + 1> modeStuck_{};
    int lossesInRow_ = 0;
    int nextLevel_ = 1;                    // the level the next arena scene starts with
    std::optional<int64_t> nextCarPrice_;  // the first car it does not own yet, when seen

    LevelRun run_;
    TimedRun timedRun_;
    bool arenaDone_ = false;    // no arena level is left that it can win
    std::string arenaEnding_;   // and why
    bool timedDone_ = false;    // every timed level won, or one lost too often
    std::string timedEnding_;
    std::set<int> timedWon_;
    int timedLossesInRow_ = 0;
    int nextTimedLevel_ = 1;
    ShopVisit shop_;
    // The daily reward screen was looked at during this visit of the main menu.
    bool dailyLooked_ = false;
    Selection selection_;
};

bool Campaign::tap(const std::string& path) {
    sc::Object* o = object(path);
    sc::Button* button = o ? o->get<sc::Button>() : nullptr;
    if (!button || !button->whyNotClickable().empty()) return false;
    button->click();
    ++summary_.taps;
    noteProgress();
    return true;
}

void Campaign::runFrames(int frames) {
    for (int i = 0; i < frames && !ended_; ++i) {
        engine_.frame();
        // A full-screen advert covers the game from the frame it opens: deal with it first.
        if (host_.adSim().shown()) return;
    }
}

// On a phone the game stands still behind a full-screen advert and comes back with one
// long frame (game time is held to 1/3 s a frame). The player waits for the close control,
// having watched a rewarded advert to its end, and closes the advert.
void Campaign::watchAdvert() {
    sc::AdSim& ads = host_.adSim();
    const std::optional<sc::ShownAdvert> shown = ads.shown();
    if (!shown) return;
    if (shown->secondsLeft > 0) engine_.frame(static_cast<float>(shown->secondsLeft) + 1e-3f);
    if (shown->kind == sc::AdSimKind::Rewarded) {
        const bool offerUp = visible(arena::kRewardedPanel) || visible(timed::kWatchVideoPanel);
        if (ads.rewardShown()) ++summary_.rewardedWatched;
        if (offerUp && !visible(arena::kRewardedPanel) && !visible(timed::kWatchVideoPanel))
            ++summary_.secondChancesTaken;
    }
    ads.closeShown();
    if (shown->kind != sc::AdSimKind::Rewarded) ++summary_.interstitialsClosed;
    noteProgress();
}

void Campaign::observeCoins() {
    const int64_t coins = engine_.prefs().getInt(game::keys::totalEarning);
    if (coins > lastCoins_) summary_.coinsEarned += coins - lastCoins_;
    if (coins < lastCoins_) summary_.coinsSpent += lastCoins_ - coins;
    lastCoins_ = coins;
}

int Campaign::step() {
    if (host_.adSim().shown()) {
        watchAdvert();
        return 1;
    }
    observeCoins();
    if (now() - lastProgress_ > kStuckSeconds) {
        end("nothing happened for " + fixed(kStuckSeconds, 0) + " s on " + screenDescription(), true);
        return 0;
    }
    sc::SceneManager& scenes = engine_.scenes();
    if (scenes.loading()) return kMenuLook;
    const std::string scene = scenes.activeName();
    if (scene.size() == 5 && scene.rfind("mode", 0) == 0 && scene[4] >= '1' && scene[4] <= '0' + kModes)
        return level(scene[4] - '0');
    // Leaving an arena scene (its own Home, or the end of a mode) ends the run it had.
    if (run_.mode != 0) {
        // The last level of a mode goes home by itself, in the frame that completes it.
        if (run_.outcome == Outcome::None) endRun(run_.passed ? Outcome::Won : Outcome::Lost);
        run_ = LevelRun{};
    }
    if (scene == "GamePlay") return timedLevel();
    if (timedRun_.active) {
        if (timedRun_.outcome == Outcome::None) endTimedRun(Outcome::Lost, false);
        timedRun_ = TimedRun{};
    }
    if (scene == "Home") return timedHub();
    if (scene == "Boot") return boot();
    if (scene == "Splash") return kMenuLook;
    if (scene == "MainMenu") return mainMenu();
    end("the campaign reached the scene '" + scene + "', which it does not play", true);
    return 0;
}

int Campaign::boot() {
    if (visible(game::boot_paths::kConsentDialog)) {
        if (tap(game::boot_paths::kAcceptButton)) {
            summary_.consentAnswered = true;
            return 1;
        }
    }
    return kMenuLook;
}

int Campaign::mainMenu() {
    // Dialogs first: each covers what is under it.
    if (visible(menu::kRateUsPanel)) return tap(menu::kRateUsLaterButton) ? 1 : kMenuLook;
    if (visible(menu::kExitDialogue)) return tap(menu::kExitNoButton) ? 1 : kMenuLook;
    if (visible(menu::kSettings)) return tap(menu::kSettingsCloseButton) ? 1 : kMenuLook;
    if (visible(menu::kInsufficientCashPanel)) {
        shop_.buying = false;
        shop_.scanning = false;
        return tap(menu::kInsufficientOkButton) ? 1 : kMenuLook;
    }
    if (visible(menu::kUnlockPanel)) {
        if (!tap(shop_.buying ? menu::kUnlockYesButton : menu::kUnlockNoButton)) return kMenuLook;
        shop_.settleUntil = now() + kCoinsSettleSeconds;
        return 1;
    }
    if (visible(menu::kLevelTip)) return tap(menu::kLevelTipOkButton) ? 1 : kMenuLook;
    // A panel switch is under way.
    if (visible(menu::kLoadingPanel)) return kMenuLook;
    if (visible(menu::kDailyReward)) return dailyReward();

    if (!visible(menu::kMainMenu)) dailyLooked_ = false;
    if (!visible(menu::kCarSelection)) shop_ = ShopVisit{};
    if (!visible(menu::kLevelSelection)) selection_ = Selection{};
    if (visible(menu::kLevelSelection)) return levelSelection();
    if (visible(menu::kCarSelection)) return carShop();
    if (visible(menu::kMainMenu)) {
        if (options_.levels && summary_.levelsPlayed >= *options_.levels) {
            end(limitText());
            return 0;
        }
        // The badge says a daily reward waits: collect it before playing.
        if (!dailyLooked_ && visible(menu::kDailyRewardBadge) && tap(menu::kDailyRewardButton)) {
            dailyLooked_ = true;
            return 1;
        }
        if (arenaDone_ && timedDone_) {
            end(arenaEnding_ + "; " + timedEnding_);
            return 0;
        }
        if (wantTimed()) return tap(menu::kHomeButton) ? 1 : kMenuLook;
        return tap(menu::kPlayButton) ? 1 : kMenuLook;
    }
    return kMenuLook;
}

// Claims the reward when the button takes it, closes the pop-up and goes back to the menu.
int Campaign::dailyReward() {
    if (visible(menu::kClaimPopup)) return tap(menu::kClaimPopupCloseButton) ? 1 : kMenuLook;
    if (tap(menu::kDailyRewardClaimButton)) {
        if (visible(menu::kClaimPopup)) summary_.dailyRewards.push_back(text(menu::kClaimPopupMessage));
        return 1;
    }
    return tap(menu::kDailyRewardCloseButton) ? 1 : kMenuLook;
}

// Cars are bought in roster order, so the first car it does not own is the next one to buy
// and every car after it is dearer.
int Campaign::carShop() {
    ShopVisit& s = shop_;
    if (!s.open) {
        s = ShopVisit{};
        s.open = true;
    }
    // Nothing left to play in the arena: back to the menu, for the timed levels.
    if (wantTimed()) return tap(menu::kCarBackButton) ? 1 : kMenuLook;
    // The coin display scrambles its digits for a moment after a purchase: read it after.
    if (now() < s.settleUntil) return kMenuLook;
    const int64_t coins = numberIn(text(menu::kCarEarning));
    const bool owned = visible(menu::kCarNextButton);
    const bool locked = visible(menu::kCarBuyControls);

    if (s.buying && owned) {
        summary_.carsBought.push_back({s.buyingName, static_cast<int>(s.buyingPrice)});
        s.buying = false;
    }
    if (s.scanning) {
        if (owned) {
            s.best = s.index;
            if (visible(menu::kCarRightArrow)) {
                if (!tap(menu::kCarRightArrow)) return kMenuLook;
                ++s.index;
                return 1;
            }
            s.scanning = false;
            nextCarPrice_.reset();  // it owns them all
        } else if (locked) {
            const int64_t price = numberIn(text(menu::kCarCash));
            if (!s.buying && coins >= price) {
                if (!tap(menu::kCarBuyButton)) return kMenuLook;
                s.buying = true;
                s.buyingName = text(menu::kCarName);
                s.buyingPrice = price;
                return 1;
            }
            if (s.buying) return kMenuLook;  // the confirmation is on its way
            nextCarPrice_ = price;
            s.scanning = false;
        } else {
            return kMenuLook;
        }
    }
    if (s.index > s.best) {
        if (!tap(menu::kCarLeftArrow)) return kMenuLook;
        --s.index;
        return 1;
    }
    const std::string name = text(menu::kCarName);
    if (!tap(menu::kCarNextButton)) return kMenuLook;
    summary_.lastCar = name;
    return 1;
}

bool Campaign::modeOpen(int mode) const {
    const std::string button = menu::kModeButtonPrefix + std::to_string(mode);
    return object(button) && !activeSelf(button + "/Lock");
}

// The lowest open mode with levels left, except that a mode opened during the campaign is
// played at once.
int Campaign::pickMode() {
    std::set<int> open;
    for (int m = 1; m <= kModes; ++m)
        if (modeOpen(m)) open.insert(m);
    if (!knownOpenModes_.empty()) {
        for (int m : open)
            if (!knownOpenModes_.count(m)) {
                summary_.modesOpened.push_back(m);
                currentMode_ = m;
            }
    }
    knownOpenModes_ = open;
    auto playable = [&](int m) { return open.count(m) && !modeDone_[size_t(m)] && !modeStuck_[size_t(m)]; };
    if (playable(currentMode_)) return currentMode_;
    for (int m = 1; m <= kModes; ++m)
        if (playable(m)) return currentMode_ = m;
    return 0;
}

int Campaign::levelSelection() {
    Selection& s = selection_;
    if (!s.open) {
        s = Selection{};
        s.open = true;
    }
    if (options_.levels && summary_.levelsPlayed >= *options_.levels) {
        end(limitText());
        return 0;
    }
    if (wantTimed()) return tap(menu::kLevelBackButton) ? 1 : kMenuLook;
    if (!s.modePressed) {
        // Opening the screen always shows mode 1: press the mode to play, mode 1 too.
        const int mode = pickMode();
        if (mode == 0) {
            bool all = true;
            for (int m = 1; m <= kModes; ++m) all = all && modeDone_[size_t(m)];
            arenaDone_ = true;
            arenaEnding_ = all ? "every level of every mode is won" : "no open level is left that it can win";
            if (timedDone_) {
                end(arenaEnding_ + "; " + timedEnding_);
                return 0;
            }
            // On to the timed levels: back through the car shop to the menu.
            return tap(menu::kLevelBackButton) ? 1 : kMenuLook;
        }
        if (!tap(menu::kModeButtonPrefix + std::to_string(mode))) return kMenuLook;
        s.modePressed = true;
        return 1;
    }
    // The furthest open level of the mode is the next one to win: the ones before it are won.
    int furthest = 0;
    for (int n = 1; n <= kLevelsInMode[size_t(currentMode_)]; ++n) {
        const std::string button = menu::kLevelButtonPrefix + std::to_string(n);
        if (activeSelf(button) && !activeSelf(button + "/Lock")) furthest = n;
    }
    if (furthest == 0) return kMenuLook;
    if (!tap(menu::kLevelButtonPrefix + std::to_string(furthest))) return kMenuLook;
    nextLevel_ = furthest;
    return 1;
}

void Campaign::startRun(game::GameManager& gm, int mode) {
    run_ = LevelRun{};
    run_.gm = &gm;
    run_.mode = mode;
    run_.level = nextLevel_;
    run_.startedAt = now();
    noteProgress();
    drawProgress("mode " + std::to_string(mode) + " level " + std::to_string(run_.level));
}

void Campaign::endRun(Outcome outcome) {
    if (run_.outcome != Outcome::None || run_.mode == 0) return;
    run_.outcome = outcome;
    const int m = run_.mode;
    const bool won = outcome == Outcome::Won;
    ++summary_.levelsPlayed;
    if (won) {
        ++summary_.modes[size_t(m)].won;
        won_[size_t(m)].insert(run_.level);
        lossesInRow_ = 0;
        if (run_.level >= kLevelsInMode[size_t(m)]) modeDone_[size_t(m)] = true;
    } else {
        ++summary_.modes[size_t(m)].lost;
        if (++lossesInRow_ >= kAttemptsPerLevel) {
            modeStuck_[size_t(m)] = true;
            lossesInRow_ = 0;
        }
    }
    size_t distinct = 0;
    for (const auto& levels : won_) distinct += levels.size();
    summary_.levelsWon = static_cast<int>(distinct);
    noteProgress();
    drawProgress("mode " + std::to_string(m) + " level " + std::to_string(run_.level) + (won ? " won" : " lost") +
                 " in " + fixed(now() - run_.startedAt, 1) + " s");
}

int Campaign::level(int mode) {
    game::GameManager* gm = game::GameManager::instance.get();
    // The level is set up once its car is out on the track.
    sc::Object* car = gm ? gm->activeCar() : nullptr;
    if (!car || !car->activeInHierarchy()) return kLevelLook;
    if (run_.gm.get() != gm) {
        if (run_.mode != 0 && run_.outcome == Outcome::None) endRun(run_.passed ? Outcome::Won : Outcome::Lost);
        startRun(*gm, mode);
    }
    LevelRun& r = run_;
    if (gm->isPassed) r.passed = true;
    if (r.outcome == Outcome::None && gm->isCompleted) endRun(Outcome::Won);

    // Read after the run's result is in: the result may be the last run asked for.
    auto limitReached = [this] { return options_.levels && summary_.levelsPlayed >= *options_.levels; };
    if (visible(arena::kCompletePanel)) {
        if (r.outcome == Outcome::None) endRun(Outcome::Won);
        // Home when the menu has something new: a mode the win may have opened, a car the
        // coins now buy, or the campaign is over.
        const int64_t coins = numberIn(text(arena::kCompleteCoins));
        const bool mayOpenMode = (mode == 1 || mode == 3 || mode == 4) && r.level == kLevelThatOpensAMode;
        const bool carInReach = nextCarPrice_ && coins >= *nextCarPrice_;
        const bool last = r.level >= kLevelsInMode[size_t(mode)];
        if (limitReached() || mayOpenMode || carInReach || last) {
            if (!tap(arena::kCompleteHomeButton)) return kLevelLook;
            return 1;
        }
        if (!tap(arena::kCompleteNextButton)) return kLevelLook;
        nextLevel_ = r.level + 1;
        return 1;
    }
    if (visible(arena::kFailedPanel)) {
        if (r.outcome == Outcome::None) endRun(Outcome::Lost);
        if (limitReached() || modeStuck_[size_t(mode)]) {
            if (!tap(arena::kFailedHomeButton)) return kLevelLook;
            return 1;
        }
        if (!tap(arena::kFailedRestartButton)) return kLevelLook;
        nextLevel_ = r.level;
        return 1;
    }
    if (visible(arena::kPausePanel)) {
        if (r.leaving) return tap(arena::kPauseHomeButton) ? 1 : kLevelLook;
        return tap(arena::kPauseResumeButton) ? 1 : kLevelLook;
    }
    if (visible(arena::kLoadingPanel)) return kLevelLook;
    if (visible(arena::kVsPanel)) {
        if (!tap(arena::kVsOkButton)) return kLevelLook;
        r.vsConfirmed = true;
        return 1;
    }
    if (visible(arena::kRewardedPanel)) {
        if (!r.offerAnswered) {
            if (!tap(arena::kRewardedWatchButton)) return kLevelLook;
            r.offerAnswered = true;
            ++summary_.secondChancesOffered;
            return 1;
        }
    } else {
        r.offerAnswered = false;
    }
    if (!r.autopilot && r.outcome == Outcome::None) {
        // In the versus race a fair driver waits for the lights to say go.
        const bool lightsGreen =
            !r.vsConfirmed || text(arena::kCountdownText) == "GO!" || !visible(arena::kCountdownText);
        if (mode != 2 || (r.vsConfirmed && lightsGreen)) r.autopilot = game::setAutopilot(engine_, true);
    }
    if (r.outcome == Outcome::None && !r.leaving && now() - r.startedAt > kLevelGiveUpSeconds) {
        endRun(Outcome::Lost);
        r.leaving = true;
    }
    if (r.leaving && !visible(arena::kPausePanel)) return tap(arena::kPauseButton) ? 1 : kLevelLook;
    return kLevelLook;
}

// The hub: the furthest open timed level is the next one to win; back to the menu when
// every one is won, one was lost too often, or the campaign has played enough.
int Campaign::timedHub() {
    if (visible(hub::kLoadingPanel)) return kMenuLook;
    const bool limit = options_.levels && summary_.levelsPlayed >= *options_.levels;
    if (limit || !wantTimed()) return tap(hub::kBackButton) ? 1 : kMenuLook;
    int furthest = 0;
    for (int n = 1; n <= kTimedLevels; ++n) {
        const std::string button = hub::kLevelButtonPrefix + std::to_string(n);
        if (object(button) && !activeSelf(button + "/Lock")) furthest = n;
    }
    if (furthest == 0) return kMenuLook;
    if (timedWon_.count(furthest) && furthest == kTimedLevels) {
        timedDone_ = true;
        timedEnding_ = "every timed level is won";
        return tap(hub::kBackButton) ? 1 : kMenuLook;
    }
    if (!tap(hub::kLevelButtonPrefix + std::to_string(furthest))) return kMenuLook;
    nextTimedLevel_ = furthest;
    return 1;
}

void Campaign::endTimedRun(Outcome outcome, bool timeOver) {
    TimedRun& r = timedRun_;
    if (r.outcome != Outcome::None || !r.active) return;
    r.outcome = outcome;
    const bool won = outcome == Outcome::Won;
    ++summary_.levelsPlayed;
    if (won) {
        ++summary_.timed.won;
        timedWon_.insert(r.level);
        summary_.timedLevelsWon = static_cast<int>(timedWon_.size());
        timedLossesInRow_ = 0;
        if (r.level >= kTimedLevels) {
            timedDone_ = true;
            timedEnding_ = "every timed level is won";
        }
    } else {
        ++summary_.timed.lost;
        if (timeOver) ++summary_.timed.timeOver;
        if (++timedLossesInRow_ >= kAttemptsPerLevel) {
            timedDone_ = true;
            timedEnding_ = "timed level " + std::to_string(r.level) + " was lost " + std::to_string(kAttemptsPerLevel) +
                           " times in a row";
        }
    }
    noteProgress();
    drawProgress("timed level " + std::to_string(r.level) + (won ? " won" : (timeOver ? " lost on time" : " lost")) +
                 " in " + fixed(now() - r.startedAt, 1) + " s");
}

int Campaign::timedLevel() {
    game::GameManagerScript* gm = game::GameManagerScript::instance.get();
    sc::Object* car = gm ? gm->activeCar.get() : nullptr;
    if (!car || !car->activeInHierarchy()) {
        // The results: the car has gone, the controller is still there.
        if (!gm || !gm->isLevelCompleted) return kLevelLook;
    }
    TimedRun& r = timedRun_;
    if (r.gm.get() != gm) {
        if (r.active && r.outcome == Outcome::None) endTimedRun(Outcome::Lost, false);
        r = TimedRun{};
        r.gm = gm;
        r.active = true;
        r.level = nextTimedLevel_;
        r.startedAt = now();
        noteProgress();
        drawProgress("timed level " + std::to_string(r.level));
    }
    if (r.outcome == Outcome::None && gm->isLevelCompleted) endTimedRun(Outcome::Won, false);
    if (r.outcome == Outcome::None && gm->isLevelFailed)
        endTimedRun(Outcome::Lost, text(timed::kFailedText) == "Time's UP ! ");
    const bool limit = options_.levels && summary_.levelsPlayed >= *options_.levels;

    if (visible(timed::kLoadingPanel)) return kLevelLook;
    if (visible(timed::kRateUsPanel)) return tap(timed::kRateLaterButton) ? 1 : kLevelLook;
    if (visible(timed::kCompletePanel)) {
        if (limit || timedDone_ || r.level >= kTimedLevels) return tap(timed::kCompleteHomeButton) ? 1 : kLevelLook;
        if (!tap(timed::kNextButton)) return kLevelLook;
        nextTimedLevel_ = r.level + 1;
        return 1;
    }
    if (visible(timed::kFailedPanel)) {
        if (limit || timedDone_) return tap(timed::kFailedHomeButton) ? 1 : kLevelLook;
        if (!tap(timed::kFailedRestartButton)) return kLevelLook;
        nextTimedLevel_ = r.level;
        return 1;
    }
    if (visible(timed::kPausePanel)) return tap(timed::kResumeButton) ? 1 : kLevelLook;
    if (visible(timed::kWatchVideoPanel)) {
        // Watch once; when no advert came (or it did not bring the car back), decline.
        if (!r.offerAnswered) {
            if (!tap(timed::kWatchButton)) return kLevelLook;
            r.offerAnswered = true;
            ++summary_.secondChancesOffered;
            return 1;
        }
        return tap(timed::kNoThanksButton) ? 1 : kLevelLook;
    }
    r.offerAnswered = false;
    if (!r.autopilot && r.outcome == Outcome::None) r.autopilot = game::setAutopilot(engine_, true);
    return kLevelLook;
}

void Campaign::end(std::string why, bool stuck) {
    ended_ = true;
    summary_.ending = std::move(why);
    summary_.stuck = stuck;
}

std::string Campaign::screenDescription() const {
    std::string panels;
    for (const sc::Object* root : engine_.roots()) {
        for (const sc::Object* child : root->children()) {
            if (!child->activeInHierarchy() || !child->rect) continue;
            panels += (panels.empty() ? "" : ", ") + child->path();
        }
    }
    return "scene '" + engine_.scenes().activeName() + "' (showing " + (panels.empty() ? "nothing" : panels) + ")";
}

void Campaign::drawProgress(const std::string& note) {
    if (!options_.progress) return;
    std::ostream& out = *options_.progress;
    const int total = options_.levels ? *options_.levels : kCampaignLevels;
    const int done = options_.levels ? summary_.levelsPlayed : summary_.levelsWon;
    const std::string counts =
        std::to_string(done) + "/" + std::to_string(total) + (options_.levels ? " played" : " won");
    const std::string coins = "coins " + std::to_string(lastCoins_);
    if (!options_.progressInPlace) {
        // One line per finished run only: a log reads best without the starts.
        if (run_.outcome == Outcome::None && timedRun_.outcome == Outcome::None) return;
        out << "autoplay: " << counts << ", " << note << ", " << coins << '\n';
        return;
    }
    constexpr int kWidth = 30;
    const int filled = total > 0 ? std::min(kWidth, done * kWidth / total) : kWidth;
    bar_ = "autoplay [" + std::string(size_t(filled), '#') + std::string(size_t(kWidth - filled), '.') + "] " + counts +
           "  " + note + "  " + coins;
    // Pad over what a longer line before it left on the screen.
    bar_.resize(std::max<size_t>(bar_.size(), 100), ' ');
    out << '\r' << bar_ << std::flush;
}

// Warnings and errors of the game go with the progress, each on a line of its own.
void Campaign::echo(const sc::LogLine& line) {
    if (!options_.progress) return;
    std::ostream& out = *options_.progress;
    const std::string text = "stuntcar: " + std::string(sc::toString(line.level)) + ": " + line.text;
    if (options_.progressInPlace && !bar_.empty()) {
        std::string padded = text;
        padded.resize(std::max(padded.size(), bar_.size()), ' ');
        out << '\r' << padded << '\n' << bar_ << std::flush;
    } else {
        out << text << '\n';
    }
}

AutoplaySummary Campaign::run() {
    const auto wallStart = std::chrono::steady_clock::now();
    engine_.log().setCapacity(kLogLines);
    engine_.log().setSink([this](const sc::LogLine& line) {
        if (line.level == sc::LogLevel::Warning) ++summary_.warnings;
        if (line.level == sc::LogLevel::Error) ++summary_.errors;
        if (line.level != sc::LogLevel::Info) echo(line);
    });
    const uint64_t firstFrame = engine_.time().frameCount();
    lastCoins_ = summary_.coinsAtStart = engine_.prefs().getInt(game::keys::totalEarning);

    host_.start();
    noteProgress();
    while (!ended_) {
        const int frames = step();
        if (!ended_) runFrames(frames);
    }
    observeCoins();
    if (options_.progress && options_.progressInPlace) *options_.progress << '\n' << std::flush;

    summary_.coinsAtEnd = lastCoins_;
    summary_.frames = engine_.time().frameCount() - firstFrame;
    summary_.realSeconds = engine_.time().unscaledTime();
    summary_.physicsHash = host_.physicsHash();
    summary_.gameSeconds = engine_.time().time();
    summary_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    summary_.peakMemoryBytes = peakResidentBytes();
    engine_.log().setSink(nullptr);
    return summary_;
}

}  // namespace

AutoplaySummary runAutoplay(game::GameHost& host, const AutoplayOptions& options) {
    return Campaign(host, options).run();
}

void printAutoplaySummary(const AutoplaySummary& s, std::ostream& out) {
    out << "autoplay: " << s.levelsPlayed << (s.levelsPlayed == 1 ? " level run, " : " level runs, ") << s.levelsWon
        << " of " << kCampaignLevels << " levels won\n";
    out << "ended: " << s.ending << '\n';
    for (int m = 1; m <= kModes; ++m)
        out << "mode " << m << ": " << s.modes[size_t(m)].won << " won, " << s.modes[size_t(m)].lost << " lost\n";
    out << "timed levels: " << s.timed.won << " won, " << s.timed.lost << " lost; " << s.timed.timeOver
        << " on time over; " << s.timedLevelsWon << " of " << kTimedLevels << " won\n";
    out << "coins: " << s.coinsEarned << " earned, " << s.coinsSpent << " spent, " << s.coinsAtEnd << " now (from "
        << s.coinsAtStart << ")\n";
    out << "modes opened:";
    if (s.modesOpened.empty()) out << " none";
    for (size_t i = 0; i < s.modesOpened.size(); ++i) out << (i ? ", " : " ") << s.modesOpened[i];
    out << '\n';
    out << "cars bought:";
    if (s.carsBought.empty()) out << " none";
    for (size_t i = 0; i < s.carsBought.size(); ++i)
        out << (i ? ", " : " ") << s.carsBought[i].name << " (" << s.carsBought[i].price << ")";
    out << '\n';
    if (!s.lastCar.empty()) out << "car driven last: " << s.lastCar << '\n';
    out << "daily rewards: ";
    if (s.dailyRewards.empty()) out << "none claimed";
    if (!s.dailyRewards.empty()) out << s.dailyRewards.size() << " claimed (";
    for (size_t i = 0; i < s.dailyRewards.size(); ++i) out << (i ? ", " : "") << s.dailyRewards[i];
    if (!s.dailyRewards.empty()) out << ")";
    out << '\n';
    out << "adverts: " << s.interstitialsClosed << " closed, " << s.rewardedWatched
        << " rewarded watched; second chance " << s.secondChancesTaken << " taken of " << s.secondChancesOffered
        << " offered\n";
    out << "simulated time: " << fixed(s.realSeconds, 1) << " s real, " << fixed(s.gameSeconds, 1) << " s game, "
        << s.frames << " frames\n";
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(s.physicsHash));
    out << "physics hash: " << hash << '\n';
    out << "wall time: " << fixed(s.wallSeconds, 2) << " s";
    if (s.wallSeconds > 0) out << " (" << fixed(s.realSeconds / s.wallSeconds, 0) << "x real time)";
    out << '\n';
    out << "peak memory: " << fixed(static_cast<double>(s.peakMemoryBytes) / (1024.0 * 1024.0), 1) << " MB\n";
    out << "log: " << s.warnings << " warnings, " << s.errors << " errors\n";
}

}  // namespace app
