#pragma once
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/shipped_screens.hpp"
#include "core/pref_keys.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "rewards/claim_reward_panel.hpp"
#include "rewards/daily_reward_settings.hpp"
#include "rewards/daily_rewardds.hpp"
#include "rewards/manager_for_rewards.hpp"
#include "scenes/daily_reward_screen.hpp"

namespace rwtest {

namespace paths = game::menu_paths;
using namespace std::chrono_literals;

// 2024-06-15 15:04:05 UTC, a whole second.
inline const sc::SystemTime kStart{std::chrono::seconds{1718463845}};

// The daily screen as the shipped menu scene has it: a day is 24 hours, the streak lapses
// after 48, eight days of rising GOLD and ARROW rewards.
inline game::DailyRewardSettings sceneSettings() {
    game::DailyRewardSettings s;
    s.maxStreakCount = 8;
    s.claimCoolDown = 24;
    s.claimDeadLine = 48;
    s.rewards = {{game::RewardType::GOLD, 100, "Gold"},   {game::RewardType::ARROW, 150, "Arrows"},
                 {game::RewardType::GOLD, 200, "Gold"},   {game::RewardType::ARROW, 300, "Arrows"},
                 {game::RewardType::GOLD, 400, "Gold"},   {game::RewardType::ARROW, 600, "Arrows"},
                 {game::RewardType::GOLD, 800, "Gold"},   {game::RewardType::GOLD, 1200, "Gold"}};
    return s;
}

// The same screen with the behaviour's own timing: one minute of cool-down, two of deadline.
inline game::DailyRewardSettings defaultTimings() {
    const game::DailyRewardds fresh;
    game::DailyRewardSettings s = sceneSettings();
    s.maxStreakCount = fresh.maxStreakCount;
    s.claimCoolDown = fresh.claimCoolDown;
    s.claimDeadLine = fresh.claimDeadLine;
    return s;
}

// The daily reward screen with its button on a bare main menu panel, on an in-memory store
// and a fake clock standing at kStart, at 64 frames a second (game and real time add up
// exactly).
class RewardWorld {
public:
    explicit RewardWorld(game::DailyRewardSettings settings = sceneSettings(), const char* culture = "en-US")
        : clock(kStart), engine(sc::EngineConfig{1.0f / 64.0f, 1, &prefs, &clock, sc::Culture::byName(culture)}),
          settings_(std::move(settings)) {
        sc::test::provideShippedScreens(engine);
        engine.scenes().add("Menu", [this](sc::Engine& e) {
            sc::Object& canvas = e.create("Canvas");
            canvas.rect = sc::UiRect{0, 0, 1280, 720};
            sc::Object& menu = e.create("MainMenuPanel", &canvas);
            menu.rect = sc::UiRect{0, 0, 1280, 720};
            game::buildDailyRewardScreen(e, menu, settings_);
        });
    }

    // Loads the menu and lets it start; the daily screen stays closed.
    void load() {
        engine.scenes().load("Menu");
        engine.frame();
        engine.frame();
    }
    // Loads the menu and opens the daily screen, which starts (makes its cells) at once.
    void open() {
        load();
        tap(paths::kDailyRewardButton);
        engine.frame();
    }
    // Seconds of game time, in frames.
    void seconds(double s) { engine.advance(s); }

    sc::Object& obj(const std::string& path) {
        sc::Object* o = engine.find(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    template <class T>
    T& comp(const std::string& path) {
        T* c = obj(path).get<T>();
        if (!c) throw std::runtime_error("no such component at " + path);
        return *c;
    }
    bool shown(const std::string& path) { return obj(path).activeInHierarchy(); }
    std::string text(const std::string& path) { return comp<sc::Text>(path).text; }
    std::string whyNot(const std::string& path) { return comp<sc::Button>(path).whyNotClickable(); }
    // Presses a control as a player would; fails the test when it cannot be pressed.
    void tap(const std::string& path) {
        sc::Button& b = comp<sc::Button>(path);
        const std::string why = b.whyNotClickable();
        ASSERT_TRUE(why.empty()) << why;
        b.click();
    }

    game::DailyRewardds& screen() { return comp<game::DailyRewardds>(paths::kDailyReward); }
    std::string status() { return text(paths::kDailyRewardStatus); }
    bool claimable() { return comp<sc::Button>(paths::kDailyRewardClaimButton).interactable; }
    std::string cell(int day) { return std::string(paths::kDailyRewardGrid) + "/Day" + std::to_string(day); }
    sc::Color cellColour(int day) { return comp<sc::Image>(cell(day)).color; }
    // The day whose cell is highlighted (1-based), or 0 when none or several are.
    int highlighted() {
        int found = 0;
        for (int day = 1; day <= static_cast<int>(screen().dayCells().size()); ++day)
            if (cellColour(day) == comp<game::RewardPref>(cell(day)).currentStreakColor) {
                if (found) return 0;
                found = day;
            }
        return found;
    }

    int32_t coins() { return prefs.getInt(game::keys::totalEarning); }
    int32_t streak() { return prefs.getInt(game::keys::currentStreak); }
    std::optional<std::string> lastClaimed() { return prefs.getString(game::keys::lastClaimedTime); }
    // Stores a claim made `ago` before now, as the current culture writes it.
    void claimedAgo(sc::SystemTime::duration ago) {
        prefs.setString(game::keys::lastClaimedTime, engine.culture().formatDateTime(clock.utcNow() - ago));
    }

    sc::MemoryPrefs prefs;
    sc::FakeClock clock;
    sc::Engine engine;

private:
    game::DailyRewardSettings settings_;
};

}  // namespace rwtest
