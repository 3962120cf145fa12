#pragma once

namespace game {

// The arena controller as the shared pieces on its cars and panels see it: the brake hint
// asks which level runs, the second-chance countdown fails the level or puts the car back.
// The arena controller offers it on the engine while it lives (offerService); the timed
// level has none, so there these pieces find nothing to call.
class ArenaControl {
public:
    // 0-based index of the level being played.
    virtual int playedLevelIndex() const = 0;
    virtual void Levelfailed() = 0;
    virtual void ResetCar() = 0;

protected:
    ~ArenaControl() = default;
};

}  // namespace game
