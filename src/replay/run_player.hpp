#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "level/level_end.hpp"
#include "platform/engine.hpp"
#include "platform/vehicle.hpp"
#include "replay/level_probe.hpp"
#include "replay/run_file.hpp"
#include "replay/world_tap.hpp"

namespace game {

// Plays a recorded run again from its inputs on an engine that has the game's scenes (and
// no other level running): loads the level's scene with the run's saved settings and menu
// choices, starts it from the random state and clocks it started with, runs the recorded
// frames with the recorded keys and button presses, and at every physics tick gives the
// player's car the recorded inputs in place of whoever would drive it. After every
// second of game time it compares the world's fingerprint with the recorded one. A replay
// that runs more ticks than the run had stops there.
class RunPlayer final : public sc::EngineSystem, public LevelEndListener {
public:
    // Writes the run's saved settings into the engine's store: give it a store of its own.
    RunPlayer(sc::Engine& engine, const RunRecord& run, WorldTap world);
    ~RunPlayer() override;
    RunPlayer(const RunPlayer&) = delete;
    RunPlayer& operator=(const RunPlayer&) = delete;

    // Runs the next recorded frame; false once every frame has run.
    bool step();
    // Runs every frame left.
    void playToEnd();
    bool done() const { return nextFrame_ >= run_.frames.size(); }
    // The real seconds the next frame lasts (0 once done).
    float nextFrameTime() const { return done() ? 0.0f : run_.frames[nextFrame_]; }

    // Seconds checked so far and the first one whose fingerprint differed (1-based).
    int checked() const { return checked_; }
    std::optional<int> firstMismatch() const { return firstMismatch_; }
    // The first thing the replay could not do as recorded (a button that was not there to
    // press), empty when none.
    const std::string& problem() const { return problem_; }
    // The run reproduced: every second matched, all were checked, nothing went amiss.
    bool verified() const;

    // EngineSystem.
    void beforePhysicsStep() override;
    void afterPhysicsStep() override;
    void beforeSceneLoad(int buildIndex) override;
    // LevelEndListener: a win ends the run where the recorder ended it; later ticks are not its.
    void levelEnded(const LevelEnd& end, LevelEndStage stage, sc::Prefs& prefs) override;

private:
    void endTick();
    void applyInputs();
    void note(std::string problem);

    sc::Engine& engine_;
    const RunRecord& run_;
    WorldTap world_;
    int sceneIndex_ = -1;
    bool started_ = false;
    bool ended_ = false;     // the level was won: the run's ticks are all counted
    bool tickOpen_ = false;
    size_t nextFrame_ = 0;
    size_t nextKey_ = 0, nextClick_ = 0, nextInput_ = 0;
    uint32_t ticks_ = 0;
    RunRecord::CarInputs inputs_;
    int checked_ = 0;
    std::optional<int> firstMismatch_;
    std::string problem_;
    level_probe::PlayerCar car_;
};

}  // namespace game
