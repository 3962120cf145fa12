#pragma once

namespace game {

// Told by a level scene when a win is being recorded, inside the saved settings'
// transaction of the win and before that transaction writes the bests: the run recorder
// ends the run and the run store writes it to disk then, so a crash can leave a kept run
// that is not yet a best, never a best without its run. Provided on the engine
// (`engine.service<LevelEndListener>()`) by the recorder, or by a replay playing a run.
class LevelEndListener {
public:
    virtual ~LevelEndListener() = default;
    virtual void levelWon() = 0;
};

}  // namespace game
