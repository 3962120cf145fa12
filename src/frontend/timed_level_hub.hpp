#pragma once
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

// The hub of the timed levels ("Home"): the 20 levels with their locks from
// "UnlockedLevel", the coin balance, and the way back to the main menu. An open level
// writes "level" and loads "GamePlay" behind the loading bar.
//
// "UnlockedLevel" starts at 0 and a completed level raises it only when it equals
// "level", so from 0 nothing could ever open: the hub raises it to 1 when it finds 0, as
// the level screen does for the modes.
class TimedLevelHub : public sc::Behaviour {
public:
    // Entry i is level i + 1; each button's lock marker is its child "Lock".
    std::vector<sc::Ref<sc::Button>> levelButtons;
    sc::Ref<sc::Text> coins;
    sc::Ref<sc::Object> loadingPanel;
    sc::Ref<sc::Slider> loadingBar;
    sc::Ref<sc::Text> loadingPercentage;

    // Opens level `number` (1-based) when it is unlocked.
    void LoadLevel(int number);
    void BackButton();
    // Locks and coins from the saved settings.
    void Refresh();

protected:
    void onEnabled() override;

private:
    bool loading_ = false;
};

}  // namespace game
