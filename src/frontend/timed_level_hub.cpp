/*
 * Turns saved progress into locked and open level buttons, and starts the chosen level. Enabling
 * the hub seeds the unlocked count before Refresh reads it; LoadLevel checks the same count again,
 * saves the number and hands the scene load to a progress routine. Once a level starts, loading_
 * stays set and blocks both a second start and the way back.
 */
#include "frontend/timed_level_hub.hpp"

#include <string>

#include "core/load_progress.hpp"
#include "core/pref_keys.hpp"
#include "frontend/ad_calls.hpp"
#include "level/sounds.hpp"
#include "level/audio_script.hpp"
#include "platform/engine.hpp"

namespace game {

void TimedLevelHub::onEnabled() {
    applySoundSetting(engine());
    if (prefs().getInt(keys::timedUnlockedLevel) == 0) prefs().setInt(keys::timedUnlockedLevel, 1);
    Refresh();
}

void TimedLevelHub::Refresh() {
    const int unlocked = prefs().getInt(keys::timedUnlockedLevel);
    for (size_t i = 0; i < levelButtons.size(); ++i) {
        sc::Button* b = levelButtons[i].get();
        if (!b) continue;
        // Index 0 is level 1: with 3 unlocked, indexes 0 to 2 open and index 3 stays locked.
        const bool open = int(i) + 1 <= unlocked;
        b->interactable = open;
        if (sc::Object* lock = b->object().find("Lock")) lock->setActive(!open);
    }
    if (sc::Text* t = coins.get()) t->text = engine().culture().formatNumber(prefs().getInt(keys::totalEarning));
}

void TimedLevelHub::LoadLevel(int number) {
    if (loading_) return;
    if (number < 1 || number > prefs().getInt(keys::timedUnlockedLevel)) {
        log().info("Home: level " + std::to_string(number) + " is locked");
        return;
    }
    loading_ = true;
    sounds::click(log());
    prefs().setInt(keys::level, number);
    if (sc::Object* panel = loadingPanel.get()) panel->setActive(true);
    sounds::loading(log());
    ads::showInterstitial();
    startRoutine(followLoadProgress(engine().scenes().loadAsync("GamePlay"), loadingBar, loadingPercentage));
}

void TimedLevelHub::BackButton() {
    if (loading_) return;
    sounds::click(log());
    engine().scenes().load("MainMenu");
}

}  // namespace game
