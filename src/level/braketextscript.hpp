#pragma once
#include "platform/behaviour.hpp"

namespace game {

// The brake hint at the jumps of the first two levels of an arena mode: on the car, it
// shows `braketxt` when the car enters a volume tagged "jumpcollider" (the hint's look and
// when it goes away again are scene data).
class braketextscript : public sc::Behaviour {
public:
    sc::Ref<sc::Object> braketxt;

    static constexpr int kLastHintLevelIndex = 1;

protected:
    void onTriggerEnter(sc::Collider& other) override;
};

}  // namespace game
