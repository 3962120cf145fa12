#pragma once
#include <functional>
#include <vector>

#include "level/level_end.hpp"
#include "platform/engine.hpp"

namespace sc::test {

// Hears every level end on an engine at every stage and notes what it heard, in order;
// `atBests` (when set) writes with the bests, inside the end's transaction.
class HeardEnds final : public game::LevelEndListener {
public:
    struct Heard {
        game::LevelOutcome outcome;
        game::LevelEndStage stage;
        game::LevelRun run;
        const sc::Object* car;  // the run's car as it was heard (compared only: it may be gone since)
    };

    explicit HeardEnds(sc::Engine& engine) : engine_(engine) {
        game::LevelEnds& ends = game::LevelEnds::of(engine);
        for (auto stage : {game::LevelEndStage::Measure, game::LevelEndStage::KeepRun, game::LevelEndStage::Bests,
                           game::LevelEndStage::Results})
            ends.listen(*this, stage);
    }
    ~HeardEnds() override {
        if (auto* ends = engine_.service<game::LevelEnds>()) ends->forget(*this);
    }
    HeardEnds(const HeardEnds&) = delete;
    HeardEnds& operator=(const HeardEnds&) = delete;

    std::vector<Heard> heard;
    std::function<void(sc::Prefs&)> atBests;

    void levelEnded(const game::LevelEnd& end, game::LevelEndStage stage, sc::Prefs& prefs) override {
        heard.push_back({end.outcome, stage, end.run, end.run.car.get()});
        if (stage == game::LevelEndStage::Bests && atBests) atBests(prefs);
    }

    // Each end told, as its last stage heard it.
    std::vector<game::LevelOutcome> outcomes() const {
        std::vector<game::LevelOutcome> out;
        for (const Heard& h : heard)
            if (h.stage == game::LevelEndStage::Results) out.push_back(h.outcome);
        return out;
    }

private:
    sc::Engine& engine_;
};

}  // namespace sc::test
