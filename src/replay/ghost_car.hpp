#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"
#include "replay/ghost_track.hpp"

namespace sc {
class Engine;
}

namespace game {

// Object path of a level scene's ghost car (a root object; absent when there is none).
inline constexpr const char* kGhostCarPath = "GhostCar";

// How a ghost is painted: its car's colours washed towards a pale blue and see-through.
sc::Color ghostColor(sc::Color carColor);

// Drives the ghost of a recorded run: counts the scene's physics ticks from its first one
// and, every frame, puts its object where the run's car was at that moment, blending
// between ticks by the part of a step the frame has gone past; once the run is over it
// stands where the run ended. It has no body, no collider and no trigger, so nothing in
// the world meets it, and no controller or tag that would make it a car of the game.
class GhostCar : public sc::Behaviour {
public:
    // Which run to race, asked at the start, once the level controller has picked the
    // level (mode 4 may swap its last ones); nullopt when there is none.
    std::function<std::optional<RunKey>()> level;
    // The car whose look the ghost copies: the player's car of this run.
    std::function<sc::Object*()> playerCar;
    // The HUD line that names whose run an imported ghost is ("GHOST  friend"); shown only then.
    sc::Ref<sc::Text> nameText;

    const GhostTrack& track() const { return track_; }
    // Physics ticks of the scene so far.
    uint32_t ticks() const { return ticks_; }
    // Where on the track the ghost is now, in ticks (fractions between two): one tick
    // behind the count, as pose t was taken after tick t (the first is tick 0).
    double moment() const;
    // How opaque its parts are drawn now: fainter near the player's car.
    float opacity() const;

protected:
    void onStart() override;
    void onPhysicsTick() override { ++ticks_; }
    void onFrame() override { place(); }

private:
    void place();

    GhostTrack track_;  // a copy: the store may replace its best run while this one drives
    uint32_t ticks_ = 0;
    std::vector<sc::Object*> painted_;  // its own parts with a visual
    float alpha_ = -1;
};

// The ghost of the level's best run, built into the level scene being built: a root
// "GhostCar" whose GhostCar finds its track and copies the player's car when the level
// starts, and destroys itself when no run of that level is kept. Nothing is built (null)
// when the player hid ghosts ("GhostCar" 0) or the engine has no GhostSource. `nameText`,
// when given, names an imported ghost's run on the HUD.
sc::Object* spawnGhostCar(sc::Engine& engine, std::function<std::optional<RunKey>()> level,
                          std::function<sc::Object*()> playerCar, sc::Text* nameText = nullptr);

}  // namespace game
