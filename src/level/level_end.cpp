/*
 * Follows a level run from begin() to its end and passes that end to the registered listeners,
 * stage by stage. The outcomes already told decide whether end() announces anything or just runs
 * the controller's steps. A scene load clears the run, so nothing is announced until the next
 * begin().
 */
#include "level/level_end.hpp"

#include <algorithm>
#include <memory>

namespace game {

LevelEnds& LevelEnds::of(sc::Engine& engine) {
    if (auto* ends = engine.service<LevelEnds>()) return *ends;
    auto ends = std::make_shared<LevelEnds>(engine);
    engine.provide<LevelEnds>(ends);
    return *ends;
}

LevelEnds::LevelEnds(sc::Engine& engine) : engine_(engine) { engine_.addSystem(this); }

LevelEnds::~LevelEnds() { engine_.removeSystem(this); }

void LevelEnds::begin(LevelRun run) {
    run_ = std::move(run);
    outcome_.reset();
    told_.clear();
}

void LevelEnds::end(LevelOutcome outcome, const std::function<void()>& ownSteps) {
    sc::Prefs& prefs = engine_.prefs();
    const bool won = std::find(told_.begin(), told_.end(), LevelOutcome::Won) != told_.end();
    const bool told = std::find(told_.begin(), told_.end(), outcome) != told_.end();
    // Failed, Won, Failed in one run: the first two are told, the third only runs its own steps,
    // because the win closed the run.
    if (!run_ || won || told) {
        if (ownSteps) prefs.transaction(ownSteps);
        return;
    }
    // Recorded before any listener runs, so a listener that ends the run again with the same
    // outcome is not announced twice.
    told_.push_back(outcome);
    outcome_ = outcome;
    // Holds a copy of the run, which stays valid if run_ is cleared while listeners are hearing of
    // it.
    const LevelEnd end{outcome, *run_};
    auto steps = [&] {
        tell(end, LevelEndStage::Measure);
        tell(end, LevelEndStage::KeepRun);
        tell(end, LevelEndStage::Bests);
        if (ownSteps) ownSteps();
    };
    // A loss or a leaving without steps of its own writes nothing: no empty transaction.
    if (outcome == LevelOutcome::Won || ownSteps)
        prefs.transaction(steps);
    else
        steps();
    tell(end, LevelEndStage::Results);
}

void LevelEnds::tell(const LevelEnd& end, LevelEndStage stage) {
    // A listener may stop listening as it hears (its object goes): the list is walked by copy,
    // and one that has gone meanwhile is skipped.
    const std::vector<Listening> now = listeners_;
    for (const Listening& l : now) {
        if (l.stage != stage) continue;
        const bool still = std::any_of(listeners_.begin(), listeners_.end(), [&](const Listening& x) {
            return x.listener == l.listener && x.stage == stage;
        });
        if (still) l.listener->levelEnded(end, stage, engine_.prefs());
    }
}

void LevelEnds::listen(LevelEndListener& listener, LevelEndStage stage) {
    // Registering twice at one stage changes nothing. Within a stage, listeners hear in the order
    // they registered.
    for (const Listening& l : listeners_)
        if (l.listener == &listener && l.stage == stage) return;
    listeners_.push_back({&listener, stage});
}

void LevelEnds::forget(LevelEndListener& listener) {
    std::erase_if(listeners_, [&](const Listening& l) { return l.listener == &listener; });
}

void LevelEnds::beforeSceneLoad(int) {
    run_.reset();
    outcome_.reset();
    told_.clear();
}

bool isLevelScene(std::string_view name) { return name == "GamePlay" || arenaModeOf(name) != 0; }

int arenaModeOf(std::string_view name) {
    // "mode3" gives 3, while "mode6" and "mode12" give 0. The length is tested first, so name[4]
    // exists.
    if (name.size() == 5 && name.substr(0, 4) == "mode" && name[4] >= '1' && name[4] <= '5') return name[4] - '0';
    return 0;
}

}  // namespace game
