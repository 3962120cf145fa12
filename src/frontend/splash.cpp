/*
 * Requests the adverts on start, waits timetoLoad seconds, then runs a routine that loads
 * sceneToLoad and feeds its progress to the bar and the percentage text.
 */
#include "frontend/splash.hpp"

#include "core/load_progress.hpp"
#include "frontend/ad_calls.hpp"
#include "level/sounds.hpp"
#include "platform/engine.hpp"

namespace game {

void Splash::onStart() {
    ads::requestInterstitial();
    ads::createAndLoadRewardedAd();
    engine().device().setSleepTimeout(sc::Device::kSleepNever);
    invoke(&Splash::LoadSplash, timetoLoad, "LoadSplash");
}

void Splash::LoadSplash() { startRoutine(LoadScene()); }

sc::Routine Splash::LoadScene() {
    // The load runs at normal game speed, whatever scale was set before.
    time().setTimeScale(1);
    auto load = engine().scenes().loadAsync(sceneToLoad);
    sounds::loading(log());
    co_await followLoadProgress(std::move(load), loadingBar, loadingPercentageText);
}

}  // namespace game
