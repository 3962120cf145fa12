#pragma once
#include <string>

#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

// The splash screen: first advert requests, screen kept awake, then the menu scene loads
// behind a progress bar with a percentage.
class Splash : public sc::Behaviour {
public:
    std::string sceneToLoad;
    float timetoLoad = 3;  // seconds of game time between start and the load
    sc::Ref<sc::Slider> loadingBar;
    sc::Ref<sc::Text> loadingPercentageText;

    void LoadSplash();

protected:
    void onStart() override;

private:
    sc::Routine LoadScene();
};

}  // namespace game
