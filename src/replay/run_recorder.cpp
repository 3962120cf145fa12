#include "replay/run_recorder.hpp"

#include <chrono>
#include <cstring>

#include "core/options.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "replay/content_hash.hpp"
#include "replay/level_probe.hpp"

namespace game {

namespace {

// More cars than the roster will ever hold: absent keys are not kept.
constexpr int kCarKeys = 32;

// Compares bits, so a change from 0 to -0 counts and a NaN that stays the same does not.
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

std::vector<RunRecord::Setting> levelSettings(sc::Prefs& prefs) {
    // The same hundred names for every level: spelt out once.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n(keys::fixedKeys.begin(), keys::fixedKeys.end());
        for (int m = 1; m <= 5; ++m) {
            n.push_back(keys::unlockedLevel(m));
            n.push_back(keys::levelNo(m));
        }
        for (int c = 0; c < kCarKeys; ++c) {
            n.push_back(keys::car(c));
            n.push_back(keys::carAdsShown(c));
        }
        // The nitro burns while its bound keys are held (its force is no input the car
        // records): a replay must hold the same keys to it.
        for (int slot = 0; slot <= kPadSlot; ++slot) n.push_back(bindingKey(Action::Nitro, slot));
        return n;
    }();
    static const size_t firstOption = names.size() - (kPadSlot + 1);
    // Read in one go: a level's load asks for a hundred keys, most of them never saved.
    const std::vector<std::optional<sc::Prefs::Value>> values = prefs.findAll(names);
    std::vector<RunRecord::Setting> out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!values[i]) continue;
        if (const std::string* text = std::get_if<std::string>(&*values[i]))
            out.push_back({names[i], true, 0, *text});
        else if (const int32_t n = std::get<int32_t>(*values[i]); n != 0 || i >= firstOption)
            out.push_back({names[i], false, n, {}});  // an emptied binding slot (0) is no absent one
    }
    return out;
}

RunRecorder::RunRecorder(sc::Engine& engine, WorldTap world) : engine_(engine), world_(std::move(world)) {
    engine_.addSystem(this);
    engine_.input().setWatcher(this);
}

RunRecorder::~RunRecorder() {
    engine_.removeSystem(this);
    engine_.input().setWatcher(nullptr);
}

void RunRecorder::beforeSceneLoad(int buildIndex) {
    // The last level of a mode goes home in the frame that wins it.
    if (run_ && level_probe::completed()) finish();
    run_.reset();
    car_.forget();
    const std::string name = engine_.scenes().nameOf(buildIndex);
    if (!level_probe::isLevelScene(name)) return;
    run_ = std::make_unique<RunRecord>();
    RunRecord& r = *run_;
    r.scene = name;
    r.key.timed = name == "GamePlay";
    r.key.mode = level_probe::modeOf(name);
    // What the run's end records it was driven on, read meanwhile.
    if (ContentHashes* hashes = engine_.service<ContentHashes>()) hashes->prepare(r.key.timed ? 0 : r.key.mode);
    r.random = engine_.random().state();
    r.time = engine_.time().snapshot();
    r.clockMillis = std::chrono::duration_cast<std::chrono::milliseconds>(engine_.clock().utcNow().time_since_epoch()).count();
    r.settings = levelSettings(engine_.prefs());
    if (world_.state) r.physicsState = world_.state();
    r.input = engine_.input().snapshot();
    r.selectedLevel = Selections::selectedLevelNo;
    r.selectedMode = Selections::selectedMode;
    r.vehicleIndex = Selections::vehicleIndex;
    // The scene is built at the end of this frame: the next to begin is its second.
    r.frames.push_back(engine_.time().unscaledDeltaTime());
    nextFrame_ = 1;
    ticks_ = 0;
    lastInputs_ = {};
}

void RunRecorder::beforeFrame() {
    inFrame_ = true;
    if (!run_) return;
    run_->frames.push_back(engine_.time().unscaledDeltaTime());
    // Moves on as the frame begins, so a key seen during frame 4 is stamped 5 and replayed just
    // before frame 5.
    ++nextFrame_;
}

void RunRecorder::afterFrame() {
    inFrame_ = false;
    if (run_ && level_probe::completed()) finish();
}

void RunRecorder::beforePhysicsStep() {
    tickOpen_ = true;
    if (!run_) return;
    const sc::CarController* c = car_.controller();
    if (!c) return;
    RunRecord::CarInputs now{ticks_, c->throttleInput, c->brakeInput, c->handbrakeInput, c->steerInput};
    if (same(now.throttle, lastInputs_.throttle) && same(now.brake, lastInputs_.brake) &&
        same(now.handbrake, lastInputs_.handbrake) && same(now.steer, lastInputs_.steer))
        return;
    run_->inputs.push_back(now);
    lastInputs_ = now;
}

void RunRecorder::afterPhysicsStep() {
    if (!tickOpen_) return;  // the tick already ended with the run
    tickOpen_ = false;
    endTick();
}

void RunRecorder::endTick() {
    if (!run_) return;
    const uint32_t tick = ticks_++;
    if (tick % RunRecord::kPoseTicks == 0) {
        if (sc::Object* object = car_.object())
            run_->ghost.poses.push_back({tick, object->position(), object->rotation()});
    }
    if (ticks_ % RunRecord::kCheckTicks == 0) run_->checks.push_back(world_.hash());
}

void RunRecorder::keyChanged(int code, bool down) {
    if (!run_) return;
    run_->keys.push_back({nextFrame_, code, down});
}

void RunRecorder::clicked(sc::Button& button) {
    if (!run_) return;
    // Presses the game makes itself in its frame come again by themselves in a replay.
    const bool inTick = engine_.time().inPhysicsTick();
    if (inFrame_ && !inTick) return;
    for (const sc::Object* o = &button.object(); o; o = o->parent())
        if (o->get<sc::Unrecorded>()) return;
    run_->clicks.push_back({inTick, nextFrame_, ticks_, button.object().path()});
}

void RunRecorder::levelWon() {
    if (!run_ || !level_probe::completed()) return;
    // Won in the physics step (a finish volume): that tick is the run's last, as a replay
    // counts it at the same moment.
    if (tickOpen_) {
        tickOpen_ = false;
        endTick();
    }
    finish();
}

void RunRecorder::finish() {
    RunRecord& r = *run_;
    if (std::optional<RunKey> key = level_probe::runKey(engine_)) {
        r.key = *key;
        if (r.key.timed) {
            for (const RunRecord::Setting& s : r.settings)
                if (s.key == keys::level) r.key.level = std::clamp(s.number, 1, 20);
        }
    }
    r.car = level_probe::carIndex();
    r.ticks = ticks_;
    r.score = level_probe::stuntScore();
    r.seconds = level_probe::finishSeconds().value_or(static_cast<float>(ticks_) * sc::Time::kFixedStep);
    r.splits = level_probe::splits();
    if (ContentHashes* hashes = engine_.service<ContentHashes>()) r.contentHash = hashes->of(r.key, r.car);
    last_ = std::move(r);
    run_.reset();
    if (onFinished) onFinished(*last_);
}

}  // namespace game
