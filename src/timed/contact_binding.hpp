#pragma once
#include <functional>
#include <string>

#include "platform/behaviour.hpp"

namespace game {

// A contact bound to an operation in the scene data: when an object tagged `tag` enters
// this object's trigger (or, with `onCollision`, hits its solid colliders), `call` runs.
class ContactBinding : public sc::Behaviour {
public:
    std::string tag;
    bool onCollision = false;
    std::string description;  // what `call` does, for the scene map
    std::function<void()> call;

protected:
    void onTriggerEnter(sc::Collider& other) override;
    void onCollisionEnter(const sc::Collision& collision) override;
};

}  // namespace game
