/*
 * Replays a recorded run by driving the engine with the recorded frame deltas and feeding keys,
 * clicks and car inputs back where they were taken. step() runs one frame; during it the engine
 * calls back beforeSceneLoad, which restores the starting state, and the physics hooks, which open
 * and close a tick. The cursors only move forward, so the record's lists must be in time order,
 * and the record must outlive the player, which holds a reference to it.
 */
#include "replay/run_player.hpp"

#include "core/options.hpp"
#include "core/selections.hpp"
#include "platform/ui.hpp"
#include "replay/level_probe.hpp"

namespace game {

RunPlayer::RunPlayer(sc::Engine& engine, const RunRecord& run, WorldTap world)
    : engine_(engine), run_(run), world_(std::move(world)) {
    sceneIndex_ = engine_.scenes().indexOf(run_.scene);
    if (sceneIndex_ < 0 || !isLevelScene(run_.scene)) {
        note("the run's scene '" + run_.scene + "' is not a level of this game");
        // Makes done() true, so step() returns false at once.
        nextFrame_ = run_.frames.size();
        return;
    }
    // The settings go into the store first because loadOptions reads the bindings back out of it.
    sc::Prefs& prefs = engine_.prefs();
    for (const RunRecord::Setting& s : run_.settings) {
        if (s.text)
            prefs.setString(s.key, s.value);
        else
            prefs.setInt(s.key, s.number);
    }
    // The player's bindings as the run had them (the nitro listens to its keys).
    if (PlayerOptions* options = engine_.service<PlayerOptions>()) options->set(loadOptions(prefs, engine_.log()));
    engine_.addSystem(this);
    LevelEnds::of(engine_).listen(*this, LevelEndStage::KeepRun);
}

RunPlayer::~RunPlayer() {
    if (auto* ends = engine_.service<LevelEnds>()) ends->forget(*this);
    engine_.removeSystem(this);
}

void RunPlayer::note(std::string problem) {
    if (problem_.empty()) problem_ = std::move(problem);
}

// A run of 120 ticks has checks only after ticks 50 and 100; the last 20 are covered by the tick
// count alone.
bool RunPlayer::verified() const {
    return problem_.empty() && !firstMismatch_ && done() && checked_ == static_cast<int>(run_.checks.size()) &&
           ticks_ == run_.ticks;
}

// The recorder takes its snapshot in this same callback, so the state is restored at the matching
// moment. started_ keeps a later load of the scene from rewinding it.
void RunPlayer::beforeSceneLoad(int buildIndex) {
    if (started_ || buildIndex != sceneIndex_) return;
    started_ = true;
    engine_.random().setState(run_.random);
    engine_.time().restore(run_.time);
    if (world_.setState && !run_.physicsState.empty()) world_.setState(run_.physicsState);
    engine_.input().restore(run_.input);
    Selections::selectedLevelNo = run_.selectedLevel;
    Selections::selectedMode = run_.selectedMode;
    Selections::vehicleIndex = run_.vehicleIndex;
}

bool RunPlayer::step() {
    if (done()) return false;
    const auto frame = static_cast<uint32_t>(nextFrame_);
    if (frame == 0) engine_.scenes().load(sceneIndex_);
    // Keys go in before the frame runs: an event stamped 3 is applied just before frames[3], the
    // first to see it.
    for (; nextKey_ < run_.keys.size() && run_.keys[nextKey_].frame <= frame; ++nextKey_) {
        const RunRecord::KeyEvent& k = run_.keys[nextKey_];
        if (k.down)
            engine_.input().press(k.code);
        else
            engine_.input().release(k.code);
    }
    for (; nextClick_ < run_.clicks.size(); ++nextClick_) {
        const RunRecord::Click& c = run_.clicks[nextClick_];
        // Frame and tick clicks share one cursor, so a tick click here holds back those after it
        // until beforePhysicsStep has taken it.
        if (c.inTick || c.frame > frame) break;
        sc::Object* o = engine_.find(c.path);
        sc::Button* button = o ? o->get<sc::Button>() : nullptr;
        if (!button || !button->click())
            note("frame " + std::to_string(frame) + ": the button '" + c.path + "' could not be pressed");
    }
    engine_.frame(run_.frames[nextFrame_]);
    ++nextFrame_;
    if (ticks_ > run_.ticks) {
        note("the replay ran past the run's " + std::to_string(run_.ticks) + " physics ticks");
        nextFrame_ = run_.frames.size();
        return false;
    }
    if (done() && ticks_ != run_.ticks)
        note("the replay ran " + std::to_string(ticks_) + " physics ticks; the run had " + std::to_string(run_.ticks));
    return !done();
}

void RunPlayer::playToEnd() {
    while (step()) {
    }
}

void RunPlayer::applyInputs() {
    // Only changes are recorded, so inputs_ carries over: with records at ticks 0 and 40, ticks 0
    // to 39 use the first.
    for (; nextInput_ < run_.inputs.size() && run_.inputs[nextInput_].tick <= ticks_; ++nextInput_)
        inputs_ = run_.inputs[nextInput_];
    if (sc::CarController* c = car_.controller(engine_)) {
        c->throttleInput = inputs_.throttle;
        c->brakeInput = inputs_.brake;
        c->handbrakeInput = inputs_.handbrake;
        c->steerInput = inputs_.steer;
    }
}

void RunPlayer::beforePhysicsStep() {
    if (!started_ || ended_) return;
    tickOpen_ = true;
    // The driver's presses of this tick (the reset), in the order they came.
    for (; nextClick_ < run_.clicks.size(); ++nextClick_) {
        const RunRecord::Click& c = run_.clicks[nextClick_];
        // ticks_ counts finished ticks, which makes it the zero-based number of the one about to
        // run.
        if (!c.inTick || c.tick > ticks_) break;
        sc::Object* o = engine_.find(c.path);
        sc::Button* button = o ? o->get<sc::Button>() : nullptr;
        if (!button || !button->click())
            note("tick " + std::to_string(ticks_) + ": the button '" + c.path + "' could not be pressed");
    }
    applyInputs();
}

void RunPlayer::afterPhysicsStep() {
    if (!started_ || ended_ || !tickOpen_) return;
    tickOpen_ = false;
    endTick();
}

void RunPlayer::levelEnded(const LevelEnd& end, LevelEndStage, sc::Prefs&) {
    if (end.outcome != LevelOutcome::Won || !started_ || ended_) return;
    // Counts the winning tick before ended_ shuts the hooks; the cleared tickOpen_ keeps
    // afterPhysicsStep from counting it twice.
    if (tickOpen_) {
        tickOpen_ = false;
        endTick();
    }
    ended_ = true;
}

void RunPlayer::endTick() {
    ++ticks_;
    if (ticks_ % RunRecord::kCheckTicks == 0) {
        // Tick 50 gives index 0 and tick 100 index 1. checked_ goes on counting after a mismatch,
        // so it is no count of matches.
        const size_t index = ticks_ / RunRecord::kCheckTicks - 1;
        if (index < run_.checks.size()) {
            ++checked_;
            if (!firstMismatch_ && world_.hash() != run_.checks[index]) firstMismatch_ = static_cast<int>(index) + 1;
        }
    }
    // The car keeps this tick's inputs until the next capture point, as it did: the frame
    // that follows reads them (the air brake).
}

}  // namespace game
