#pragma once
#include "platform/behaviour.hpp"
#include "platform/physics.hpp"

namespace sc::audio {

class OpenAlAudio;

// Put on each car the audio system hears: passes its hits on, to be heard as impacts.
class ImpactEar : public Behaviour {
public:
    OpenAlAudio* audio = nullptr;  // cleared when the audio system goes first

protected:
    void onCollisionEnter(const Collision& collision) override;
};

}  // namespace sc::audio
