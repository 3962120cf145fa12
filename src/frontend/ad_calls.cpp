/*
 * Forwards the menu screens' advert requests to the ad manager and keeps a reward listener's
 * manager and token together, so that it can be removed later.
 */
#include "frontend/ad_calls.hpp"

#include "ads/ad_manager.hpp"

namespace game::ads {

void showInterstitial() { AdManager::Instance()->ShowInterstitial(); }
void requestInterstitial() { AdManager::Instance()->RequestInterstitial(); }
void createAndLoadRewardedAd() { AdManager::Instance()->CreateAndLoadRewardedAd(); }
void showRewardedAd() { AdManager::Instance()->ShowRewardedAd(); }
void requestBannerAdMainMenu() { AdManager::Instance()->RequestBannerAdMainMenu(); }
void showPrivacy() { AdManager::Instance()->ShowPrivacy(); }

RewardSubscription subscribeRewardedAdComplete(const sc::Lifetime& owner, std::function<void()> listener) {
    AdManagerHandle handle = AdManager::Instance();
    RewardSubscription s;
    // unsubscribe needs the manager that issued the token, so it is remembered here instead of
    // being looked up again.
    s.manager = handle.get();
    // Without a manager nothing can ever raise the event: there is nothing to listen to.
    if (s.manager) s.token = handle->onRewardedAdComplete.add(owner, std::move(listener));
    return s;
}

void unsubscribe(RewardSubscription& subscription) {
    // Token 0 means nothing was added. The reset below makes a second call do nothing.
    if (AdManager* m = subscription.manager.get(); m && subscription.token != 0)
        m->onRewardedAdComplete.remove(subscription.token);
    subscription = {};
}

}  // namespace game::ads
