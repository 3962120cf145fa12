#pragma once
#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

// The intro: a camera circling the car and the countdown "3", "2", "1", "GO!" with its
// voice, while its object (the controller's startAnimator) is shown.
class IntroShow : public sc::Behaviour {
public:
    sc::Ref<sc::Object> camera;
    sc::Ref<sc::Text> countdown;
    float radius = 10, height = 4, degreesPerSecond = 45;

protected:
    void onEnabled() override;
    void onDisabled() override;
    void onLateFrame() override;

private:
    sc::Routine count();
};

}  // namespace game
