#pragma once
#include "platform/behaviour.hpp"
#include "platform/input.hpp"

namespace game {

// Opens and closes the developer panel of a scene (demo advert buttons, erasing the saved
// settings): Left Shift held and D pressed toggles it, and a run started with --developer
// shows it as each scene starts. Sits on an object that is always active (the canvas).
class DeveloperScreen : public sc::Behaviour {
public:
    sc::Ref<sc::Object> panel;
    static constexpr int kHeldKey = sc::key::LeftShift;
    static constexpr int kPressedKey = sc::key::D;
    // Process-wide: whether the panel opens by itself when a scene starts (--developer).
    static inline bool openAtStart = false;

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
