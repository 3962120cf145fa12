/*
 * Connects panels and scene buttons to the advert manager: each call looks it up afresh through
 * AdManager::Instance(), whose handle leads to a do-nothing manager when none is alive, so the
 * hooks need no null check.
 */
#include "ads/ad_hooks.hpp"

#include "ads/ad_manager.hpp"

namespace game {

void ShowHideRectangleAds::onEnabled() { AdManager::Instance()->RequestRectangleAd(); }
void ShowHideRectangleAds::onDisabled() { AdManager::Instance()->HideRectangle(); }

void DemoADS::RequestBannerAd() { AdManager::Instance()->RequestBannerAdMainMenu(); }
void DemoADS::RequestInterstial() { AdManager::Instance()->RequestInterstitial(); }
void DemoADS::ShowInterstial() { AdManager::Instance()->ShowInterstitial(); }
void DemoADS::RequestRewarded() { AdManager::Instance()->CreateAndLoadRewardedAd(); }
void DemoADS::ShowRewarded() { AdManager::Instance()->ShowRewardedAd(); }
void DemoADS::ShowRecatngle() { AdManager::Instance()->RequestRectangleAd(); }

}  // namespace game
