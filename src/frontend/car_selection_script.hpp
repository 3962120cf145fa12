#pragma once
#include <string>
#include <vector>

#include "core/selections.hpp"
#include "frontend/ad_calls.hpp"
#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

// The display values of one car of the shop's roster.
class carspecifications : public sc::Behaviour {
public:
    float carAcceleration = 0;
    float carSpeed = 0;
    float carHandling = 0;
    float carsbrake = 0;
    sc::Ref<sc::Object> carsbody;  // the display model, shown only while this car is the current one
};

// The car shop: one car at a time on the stand with its four bars; browse, buy with
// coins or with rewarded adverts, and choose an owned car for play.
class CarSelectionScript : public sc::Behaviour {
public:
    // Scene data.
    std::vector<sc::Ref<carspecifications>> Cars;
    std::vector<int> prices;  // coins, same indexing as Cars
    sc::Ref<sc::Object> mainMenu;
    sc::Ref<sc::Object> levelSelection;
    sc::Ref<sc::Object> loadingPanel;
    sc::Ref<sc::Slider> loadingBar;
    float timeToLoad = 1;  // seconds of game time
    sc::Ref<sc::Object> price;
    sc::Ref<sc::Object> lockedImage;
    sc::Ref<sc::Object> buyButton;
    sc::Ref<sc::Button> nextbutton;
    sc::Ref<sc::Object> leftArrow, rightArrow;
    sc::Ref<sc::Object> unlockPanel;
    sc::Ref<sc::Object> insufficientCashPanel;
    sc::Ref<sc::Object> car_particles;
    sc::Ref<sc::Slider> carsAcceleration, carsSpeed, carsHandling, carsBrake;
    sc::Ref<sc::Text> Earning;
    sc::Ref<sc::Text> Cash;

    // Process-wide: the 0-based index of the car shown; it outlives the screen and the scene.
    static inline int& vehicleIndex = Selections::vehicleIndex;
    // Rewarded adverts a car needs before it is owned.
    static constexpr int kAdsToOwn = 3;

    // Controls.
    void LeftButtonFun();
    void RightButtonFun();
    void BuyButton();
    void Yes();
    void NO();
    void OK();
    void Next();
    void Back();
    void DoLoadingAnimation(sc::Object* panel);
    void OpenURL(const std::string& url);
    void ShowRewardedAd();
    void ShowAdsDialogueButton();
    void DoSpecifications();

    // Runs once per rewarded advert watched to its reward while the screen is open.
    void UnlockCaronRewardedAdComplete();

protected:
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    void onFrame() override;

private:
    void CheckLocks();
    void Deactivateall();
    sc::Routine WaitForLoading(sc::Object* target);
    void browseStart();
    void showCurrent();
    bool currentIndexValid();
    int currentPrice() const;

    ads::RewardSubscription rewardSubscription_;
};

}  // namespace game
