/*
 * Keeps a subscription to the rewarded-advert event for as long as the panel is enabled. The
 * button asks for an advert, and its reward hides the panel before the game manager is told to
 * bring the car back.
 */
#include "timed/watch_video_offer.hpp"

#include "ads/ad_manager.hpp"
#include "core/instance_ref.hpp"
#include "timed/game_manager_script.hpp"
#include "platform/engine.hpp"

namespace game {

void WatchVideoOffer::onEnabled() {
    AdManagerHandle manager = AdManager::Instance();
    if (!manager) return;
    rewardSource_ = manager.get();
    rewardToken_ = manager->onRewardedAdComplete.add(*this, [this] { OnRewarded(); });
}

void WatchVideoOffer::onDisabled() {
    // Unsubscribes from the manager that issued the token, if it still exists.
    if (AdManager* m = rewardSource_.get(); m && rewardToken_ != 0) m->onRewardedAdComplete.remove(rewardToken_);
    rewardSource_ = nullptr;
    rewardToken_ = 0;
}

void WatchVideoOffer::WatchVideoButton() { AdManager::Instance()->ShowRewardedAd(); }

void WatchVideoOffer::OnRewarded() {
    object().setActive(false);
    withInstance(GameManagerScript::instance, log(), "GameManagerScript.OneMoreChanceCarSpawner",
                 [](GameManagerScript& gm) {
                     gm.isVideoWatched = true;
                     gm.OneMoreChanceCarSpawner();
                 });
}

}  // namespace game
