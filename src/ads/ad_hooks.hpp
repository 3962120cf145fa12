#pragma once
#include "platform/behaviour.hpp"

namespace game {

// Keeps the medium rectangle up while its panel is open: a fresh rectangle each time the
// panel opens, hidden when it closes. Panels carrying it share the one rectangle.
class ShowHideRectangleAds final : public sc::Behaviour {
protected:
    void onEnabled() override;
    void onDisabled() override;
};

// One argument-free operation per advert action, for buttons in the scene data.
class DemoADS final : public sc::Behaviour {
public:
    void RequestBannerAd();
    void RequestInterstial();
    void ShowInterstial();
    void RequestRewarded();
    void ShowRewarded();
    void ShowRecatngle();
};

}  // namespace game
