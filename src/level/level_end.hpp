#pragma once
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/prefs.hpp"

namespace game {

// How a run of a level ended.
enum class LevelOutcome { Won, Failed, Left };

// The level being played, as its controller told it at its start.
struct LevelRun {
    bool timed = false;
    int mode = 0;    // the arena's mode 1..5; 0 for a timed level
    int chosen = 0;  // the level number the player picked
    int played = 0;  // the level whose layout is driven (mode 4 swaps its last ones), as the bests count it
    sc::Ref<sc::Object> car;  // the player's car
    int carIndex = 0;         // its 0-based roster index
    // The level's own end is the run's finish: a timed level's finish volume is the track's,
    // so the run's clock stops when the level is completed, not at a finish line.
    bool endIsFinish = false;
};

// What every listener hears of an end.
struct LevelEnd {
    LevelOutcome outcome = LevelOutcome::Won;
    LevelRun run;
};

// The order the listeners of an end hear it in. The first three are inside the end's
// saved-settings transaction, the last after it.
enum class LevelEndStage {
    Measure,  // what the run measured closes (the stunt meter's clock, on a level whose end is its finish)
    KeepRun,  // the run recorder: the won run is on disk before any of its bests is written, so a
              // crash can leave a kept run that is not yet a best, never a best without its run
    Bests,    // bests, medals and the board, written into the transaction
    Results,  // the transaction is over: the HUD and the results show what it saved
};

class LevelEndListener {
public:
    virtual ~LevelEndListener() = default;
    // `prefs` is the store the end is written to (inside its transaction for every stage
    // before Results).
    virtual void levelEnded(const LevelEnd& end, LevelEndStage stage, sc::Prefs& prefs) = 0;
};

// The one way a level of either kind ends. Its controller tells it when the level starts
// and how it ended; the end's own saved writes (the controller's steps, in the controller's
// order), the kept run, the bests and the medals are saved in one transaction, then the
// listeners show it. A run is told won once, and nothing after its win; a failure or a
// leaving is told once and may still be followed by a win (an arena car can cross its
// finish under the failure panel).
class LevelEnds final : public sc::EngineSystem {
public:
    explicit LevelEnds(sc::Engine& engine);
    ~LevelEnds() override;
    LevelEnds(const LevelEnds&) = delete;
    LevelEnds& operator=(const LevelEnds&) = delete;

    // The engine's, made on first use.
    static LevelEnds& of(sc::Engine& engine);

    // The level scene's controller, once it knows the level and the car.
    void begin(LevelRun run);
    // Records how the run ended: `ownSteps` (the controller's steps of its end, the writes
    // among them) run inside the end's transaction after the listeners' writes, then the
    // listeners hear the Results stage. An end already told, or no run begun, runs
    // `ownSteps` in a transaction of their own and tells nobody.
    void end(LevelOutcome outcome, const std::function<void()>& ownSteps = {});

    // The run being played, none between level scenes.
    const std::optional<LevelRun>& playing() const { return run_; }
    // How the current run ended last, none while it goes on.
    std::optional<LevelOutcome> outcome() const { return outcome_; }

    // Hears every end from now on at `stage` (a listener may listen at several).
    void listen(LevelEndListener& listener, LevelEndStage stage);
    // Hears nothing more, at any stage.
    void forget(LevelEndListener& listener);

    // EngineSystem: a scene load ends whatever run there was.
    void beforeSceneLoad(int buildIndex) override;

private:
    void tell(const LevelEnd& end, LevelEndStage stage);

    sc::Engine& engine_;
    std::optional<LevelRun> run_;
    std::optional<LevelOutcome> outcome_;
    std::vector<LevelOutcome> told_;
    struct Listening {
        LevelEndListener* listener;
        LevelEndStage stage;
    };
    std::vector<Listening> listeners_;
};

// A scene that holds a level: "mode1" .. "mode5" or "GamePlay".
bool isLevelScene(std::string_view sceneName);
// The arena mode of a level scene's name, 0 for the timed scene (or any other).
int arenaModeOf(std::string_view sceneName);

}  // namespace game
