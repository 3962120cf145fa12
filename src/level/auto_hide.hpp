#pragma once
#include "platform/behaviour.hpp"

namespace game {

// Hides its object `realSeconds` after it was shown (the brake hint).
class AutoHide : public sc::Behaviour {
public:
    float realSeconds = 2;

protected:
    void onEnabled() override;

private:
    sc::Routine hideLater();
};

}  // namespace game
