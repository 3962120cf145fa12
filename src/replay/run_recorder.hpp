#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "level/level_end.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/ui.hpp"
#include "platform/vehicle.hpp"
#include "replay/level_probe.hpp"
#include "replay/run_file.hpp"
#include "replay/world_tap.hpp"

namespace game {

// Records every run of a level (an arena mode scene or the timed scene) from the frame
// that builds its scene to the frame it is won, whoever drives the player's car: the car's
// inputs at every physics tick as the step used them, the frames' real deltas, keys pressed
// and buttons pressed from outside the game's own frame, the world's fingerprint every
// second and the car's pose for a ghost. It only observes. A won run goes to `onFinished`
// when the level's end tells of the win, before its bests are saved; a run lost or left
// (the player went, the scene went, the game ended) is dropped.
class RunRecorder final : public sc::EngineSystem,
                          public sc::InputWatcher,
                          public sc::ClickWatcher,
                          public LevelEndListener {
public:
    RunRecorder(sc::Engine& engine, WorldTap world);
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    std::function<void(const RunRecord&)> onFinished;
    // Whether a run is being recorded now.
    bool recording() const { return run_ != nullptr; }
    // The last won run (tests, the autoplay).
    const std::optional<RunRecord>& lastFinished() const { return last_; }

    // EngineSystem.
    void beforeFrame() override;
    void afterFrame() override;
    void beforePhysicsStep() override;
    void afterPhysicsStep() override;
    void beforeSceneLoad(int buildIndex) override;
    // InputWatcher.
    void keyChanged(int code, bool down) override;
    // ClickWatcher.
    void clicked(sc::Button& button) override;
    // LevelEndListener: a win ends the run here, its tick under way counted as done.
    void levelEnded(const LevelEnd& end, LevelEndStage stage, sc::Prefs& prefs) override;

private:
    void finish(const LevelRun& level);
    void endTick();

    sc::Engine& engine_;
    WorldTap world_;
    std::unique_ptr<RunRecord> run_;
    std::optional<RunRecord> last_;
    uint32_t nextFrame_ = 0;  // index of the next frame to begin
    uint32_t ticks_ = 0;      // physics ticks done in the run
    bool inFrame_ = false;
    bool tickOpen_ = false;  // between a tick's beforePhysicsStep and its afterPhysicsStep
    RunRecord::CarInputs lastInputs_;
    level_probe::PlayerCar car_;
};

// The saved settings a level scene reads, as they stand now.
std::vector<RunRecord::Setting> levelSettings(sc::Prefs& prefs);

}  // namespace game
