#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "replay_run.hpp"

namespace app {

// Watching a recorded run with a time bar: it plays the run's frames one at a time and
// seeks to any moment of it. A seek forward plays on from where the run is; a seek back
// starts a fresh replay of the run and plays it, without drawing, to the moment asked
// for (a replay from the start is the only state the run keeps: a whole 2-minute run is
// simulated in about half the 100 ms a seek may take, see bench/seek_bench.cpp).
class ReplayViewer {
public:
    ReplayViewer(const game::RunRecord& run, std::filesystem::path contentDir);

    Replay& replay() { return *replay_; }
    // Real seconds of the run played so far, and the run's whole length.
    double seconds() const { return starts_[next_]; }
    double length() const { return starts_.back(); }
    bool done() const { return next_ + 1 >= starts_.size(); }

    // Plays the next recorded frame; false at the end.
    bool step();
    // Plays to the frame that holds `target` seconds (clamped to the run). True when that
    // took a fresh replay: its host is replay() now, and the one before stays alive (for
    // a window still drawing it) until releasePrevious().
    bool seek(double target);
    void releasePrevious() { previous_.reset(); }

private:
    game::RunRecord run_;
    std::filesystem::path content_;
    std::unique_ptr<Replay> replay_, previous_;
    std::vector<double> starts_;  // when each recorded frame starts; the last is the run's end
    size_t next_ = 0;             // the next frame to play
};

}  // namespace app
