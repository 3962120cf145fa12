#pragma once
#include "platform/ads.hpp"
#include "platform/behaviour.hpp"

namespace game {

class AdManager;

// The timed level's watch-video panel: its watch control asks the advertising manager for
// a rewarded advert, and the reward, while the panel is up, brings the car back through
// GameManagerScript.OneMoreChanceCarSpawner. The panel's other control declines
// (GameManagerScript.GameFailed). One watched advert per level run: the controller's
// isVideoWatched is set, so a later failure of the same run fails the level at once.
class WatchVideoOffer : public sc::Behaviour {
public:
    void WatchVideoButton();
    void OnRewarded();

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    sc::Ref<AdManager> rewardSource_;
    sc::AdSubscription rewardToken_ = 0;
};

}  // namespace game
