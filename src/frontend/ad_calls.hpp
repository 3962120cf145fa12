#pragma once
#include <functional>

#include "platform/ads.hpp"
#include "platform/ref.hpp"

namespace game {
class AdManager;
}

// The advertising manager's operations as the menu screens use them, in one place. Each
// goes through AdManager::Instance(), which stands in with a do-nothing manager (and a log
// line) when the run has none.
namespace game::ads {

void showInterstitial();
void requestInterstitial();
void createAndLoadRewardedAd();
void showRewardedAd();
void requestBannerAdMainMenu();
void showPrivacy();

// A listener of "a rewarded advert was watched to its reward".
struct RewardSubscription {
    sc::Ref<AdManager> manager;
    sc::AdSubscription token = 0;
};
// Listens until unsubscribed or until `owner` is destroyed.
RewardSubscription subscribeRewardedAdComplete(const sc::Lifetime& owner, std::function<void()> listener);
void unsubscribe(RewardSubscription& subscription);

}  // namespace game::ads
