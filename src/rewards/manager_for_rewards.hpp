#pragma once
#include <cstdint>

#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

// The reward wallet: credits claimed rewards to the coin balance ("TotalEarning") and
// shows the balance. It keeps no balance of its own; GOLD and ARROW are the same coins.
// Its texts are refreshed at its start and after each credit through it.
class ManagerForRewards : public sc::Behaviour {
public:
    // The wallet of the scene loaded last: set when its object is created. Reads as none
    // once that scene is gone; call through game::callInstance.
    static inline sc::Ref<ManagerForRewards> instance;

    // Scene data.
    sc::Ref<sc::Text> goldText;
    sc::Ref<sc::Text> arrowsText;

    // The coin balance, read afresh (0 when absent); both are the same number.
    int32_t Gold() const;
    int32_t Arrows() const;

    // Raise the balance by `amount`, stopping at the 32-bit limits, then refresh the texts.
    void AddGold(int32_t amount);
    void AddArrows(int32_t amount);

protected:
    void onCreated() override;
    void onStart() override;

private:
    void credit(int32_t amount);
    void refresh();
};

}  // namespace game
