#pragma once
#include <vector>

#include "platform/behaviour.hpp"

namespace game {

// Brings in the opponent that belongs to the level being played.
class opponentscrit : public sc::Behaviour {
public:
    // Entry i belongs to the level with index i (GameManager::activeLevelNo).
    std::vector<sc::Ref<sc::Object>> opponent;

protected:
    void onStart() override;
};

}  // namespace game
