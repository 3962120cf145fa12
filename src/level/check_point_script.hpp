#pragma once
#include "platform/behaviour.hpp"

namespace game {

// A checkpoint of a timed level, on the object that carries its trigger volume. When an
// object tagged exactly "checkpoint" (the player's car) enters, it switches its guide path
// off and records where its marker stands, for every checkpoint to share.
//
// With `respawnPoint` set it also moves that object (the level's respawn point) onto its
// marker, so a reset puts the car back at the last checkpoint passed.
class CheckPointScript : public sc::Behaviour {
public:
    sc::Ref<sc::Object> checkpointpath;
    sc::Ref<sc::Object> checkpointpos;
    sc::Ref<sc::Object> respawnPoint;

    // World position of the marker of the checkpoint passed last, shared by all.
    static inline float x = 0, y = 0, z = 0;

    static constexpr const char* kTag = "checkpoint";

protected:
    void onTriggerEnter(sc::Collider& other) override;
};

}  // namespace game
