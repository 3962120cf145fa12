/*
 * Scores a car's stunts by comparing its pose and wheel contacts from one physics tick to the
 * next. The tick drives jumps, landings and near misses, while collision and trigger callbacks add
 * hazard touches, hull contacts, checkpoints, the finish and stars. Scored moves pass through
 * award, which updates the total and queues a callout that the frame update shows in turn. When
 * the level is won, the end's stages must come in order: Measure closes the run's clock, Bests
 * saves from it, and Results displays what Bests left in the shared fields.
 */
#include "stunts/stunt_meter.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/clock.hpp"
#include "platform/engine.hpp"
#include "stunts/level_board.hpp"
#include "stunts/medal_book.hpp"
#include "stunts/personal_bests.hpp"
#include "platform/time.hpp"

namespace game {
namespace {

constexpr float kRadToDeg = 57.29578f;
// The car is sampled by spheres along its length, each covering its slice of the body.
constexpr int kSamples = 4;
// Stands in for the body's size when the car has no box collider.
const sc::Vec3 kDefaultBody{1.8f, 1.0f, 4.0f};

// The rotation that takes `from` to `to`, in `from`'s own axes, as axis × degrees.
sc::Vec3 turnBetween(sc::Quat from, sc::Quat to) {
    sc::Quat d = from.inverse() * to;
    // A quaternion and its negative are the same rotation; taking the one with w >= 0 gives the
    // shorter way round, at most 180 degrees.
    if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
    const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // With almost no turn there is no axis to speak of, and the division by s below would blow up.
    if (s < 1e-7f) return {};
    const float degrees = 2 * std::atan2(s, d.w) * kRadToDeg;
    // The vector part has length s, so dividing by it leaves a unit axis. A quarter turn about x
    // has s and w both near 0.707: atan2 gives 45 degrees, doubled to 90, and the result is (90,
    // 0, 0).
    return sc::Vec3{d.x, d.y, d.z} * (degrees / s);
}

std::string turnsName(int turns, const char* one) {
    if (turns == 1) return one;
    if (turns == 2) return std::string("DOUBLE ") + one;
    return std::to_string(turns) + "x " + one;
}

// Leaves height out, so a long drop adds no jump length.
float flat(sc::Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// "2027-01-04".
std::string utcDate(sc::SystemTime t) {
    const std::chrono::year_month_day d{std::chrono::floor<std::chrono::days>(t)};
    auto two = [](unsigned n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return std::to_string(static_cast<int>(d.year())) + "-" + two(static_cast<unsigned>(d.month())) + "-" +
           two(static_cast<unsigned>(d.day()));
}

}  // namespace

std::string StuntMeter::scoreText(int score) { return "STUNT SCORE " + std::to_string(score); }

// A double flip counts as two; moves without turns, such as stars, hold 0 there and count as one.
int StuntMeter::count(StuntKind kind) const {
    int n = 0;
    for (const Stunt& s : stunts_)
        if (s.kind == kind) n += std::max(s.turns, 1);
    return n;
}

// A car switched off and on again (a new run of the level) starts its watch afresh, but
// keeps what it scored.
void StuntMeter::onEnabled() {
    LevelEnds& ends = LevelEnds::of(engine());
    ends.listen(*this, LevelEndStage::Measure);
    ends.listen(*this, LevelEndStage::Bests);
    ends.listen(*this, LevelEndStage::Results);
    // The next tick then just records the pose, so nothing is measured against where the car was
    // before it was switched off.
    seen_ = false;
    forgetMoves();
    if (sc::Text* line = scoreLine.get()) line->text = scoreText(score_);
}

void StuntMeter::onDisabled() {
    if (auto* ends = engine().service<LevelEnds>()) ends->forget(*this);
}

// Nothing here clears ended_, whereas an inPlay that turns true again resumes the scoring.
bool StuntMeter::over() const { return ended_ || (inPlay && !inPlay()); }

void StuntMeter::forgetMoves() {
    inAir_ = landing_ = false;
    near_.clear();
}

// The callout is queued before the stunt is moved into the list, because the move may empty its
// string. Stunts with an empty callout score silently.
void StuntMeter::award(Stunt s) {
    score_ += s.points;
    if (!s.callout.empty()) queue_.push_back(s.callout);
    stunts_.push_back(std::move(s));
    if (sc::Text* line = scoreLine.get()) line->text = scoreText(score_);
}

void StuntMeter::land(sc::Vec3 at) {
    inAir_ = false;
    // The small margin absorbs rounding in the summed tick times, so a jump of exactly the minimum
    // still counts. A shorter hop leaves here with no turns scored and no clean landing to earn.
    if (air_ + 1e-4f < rules.minAirSeconds) return;
    const float metres = flat(at - takeOff_);
    // Cuts to tenths for the callout, with a nudge against float error: 1.19995 s reads as 1.2,
    // not 1.1. The points use the uncut time; at the default rates 1.5 s and 20 m earn 150 + 100 =
    // 250.
    const float tenths = std::floor(air_ * 10 + 1e-3f);
    Stunt jump{StuntKind::Air, 0, 0, 0, 0, 0, {}};
    jump.airSeconds = air_;
    jump.metres = metres;
    jump.points = static_cast<int>(static_cast<float>(rules.points.airPerSecond) * air_ +
                                   static_cast<float>(rules.points.jumpPerMetre) * metres);
    const int whole = static_cast<int>(tenths) / 10, tenth = static_cast<int>(tenths) % 10;
    jump.callout = "AIR " + std::to_string(whole) + "." + std::to_string(tenth) + " s";
    award(std::move(jump));

    // A turn that ends within the upright tolerance of a full one is a full one.
    auto turns = [this](float degrees) { return static_cast<int>((std::fabs(degrees) + rules.uprightDegrees) / 360); };
    struct Axis {
        StuntKind kind;
        float degrees;
        int points;
        const char* name;
    };
    // Each axis is judged by itself, so one jump can earn several awards. With 30 degrees of
    // tolerance, 690 degrees of flip makes (690 + 30) / 360 = 2 turns and twice the flip points,
    // while 320 makes none. The sums are signed, so turning back cancels turning forward.
    for (const Axis& a : {Axis{StuntKind::Flip, turned_.x, rules.points.flip, "FLIP"},
                          Axis{StuntKind::Roll, turned_.z, rules.points.roll, "BARREL ROLL"},
                          Axis{StuntKind::Spin, turned_.y, rules.points.spin, "SPIN"}}) {
        const int n = turns(a.degrees);
        if (n < 1) continue;
        Stunt s{a.kind, 0, 0, 0, 0, 0, {}};
        s.turns = n;
        s.degrees = std::fabs(a.degrees);
        s.points = a.points * n;
        s.callout = turnsName(n, a.name);
        award(std::move(s));
    }
    // Opens the clean landing window, which onPhysicsTick starts checking in this same tick.
    landing_ = true;
    landingFor_ = 0;
}

void StuntMeter::onPhysicsTick() {
    if (over()) {
        // Out of play: a move in progress is lost, and play starts again from wherever
        // the car is when it comes back.
        if (inPlay && seen_) {
            // Clearing seen_ makes this reset run once per pause, and makes the first tick back
            // record the pose without comparing it.
            seen_ = false;
            forgetMoves();
            groundFirst_ = true;
        }
        return;
    }
    const sc::CarController* car = get<sc::CarController>();
    if (!car) return;
    const float dt = time().fixedDeltaTime();
    const sc::Vec3 pos = object().position();
    const sc::Quat rot = object().rotation();
    const int wheels = car->wheelsOnGround();
    runFor_ += dt;

    if (seen_ && distance(pos, lastPos_) > kTeleportMetres) {
        // Put back on the track: whatever was in progress did not happen.
        forgetMoves();
    } else if (seen_) {
        if (inAir_) {
            // Added before the landing test, so the rotation of the last tick in the air counts
            // too. Summing tick by tick lets the total pass 180 degrees, which a single
            // turnBetween cannot.
            turned_ = turned_ + turnBetween(lastRot_, rot);
            if (wheels > 0 || chassisDown_)
                land(pos);
            else
                air_ += dt;
        } else if (wheels == 0 && !groundFirst_) {
            // The car left the ground somewhere since the last tick, so the jump is measured from
            // the last pose seen with it down and already holds one tick of air. A bounce during a
            // landing comes here as well and gives up that clean landing.
            inAir_ = true;
            landing_ = false;
            air_ = dt;
            takeOff_ = lastPos_;
            turned_ = turnBetween(lastRot_, rot);
        }
        if (landing_ && !inAir_) {
            // The car's up axis has a height equal to the cosine of its lean: at 30 degrees the
            // limit is about 0.866, and a larger value means more upright.
            const float upright = std::cos(rules.uprightDegrees / kRadToDeg);
            if (wheels == 4 && (rot * sc::Vec3::up()).y >= upright) {
                landing_ = false;
                // Needs all four wheels down and the car upright in the same tick; until then each
                // failing tick adds to the window's time.
                award({StuntKind::CleanLanding, rules.points.cleanLanding, 0, 0, 0, 0, "CLEAN LANDING"});
            } else if ((landingFor_ += dt) > rules.cleanLandingSeconds + 1e-4f) {
                landing_ = false;
            }
        }
    }
    // Cleared after the take-off test above, so a car that returns to play in the air must touch
    // down before a jump can start.
    if (wheels > 0) groundFirst_ = false;
    // Spent each tick: a hull contact can end just the jump that was under way when it was
    // reported.
    chassisDown_ = false;
    seen_ = true;
    lastPos_ = pos;
    lastRot_ = rot;
    watchHazards();
}

StuntMeter::Hazard* StuntMeter::hazardOf(const sc::RigidBody* body) {
    for (Hazard& h : near_)
        if (h.body.get() == body) return &h;
    return nullptr;
}

// A moving hazard that came within reach and left it again untouched is a near miss.
void StuntMeter::watchHazards() {
    if (hazardLayers == 0) return;
    auto* physics = engine().service<sc::Physics>();
    if (!physics) return;
    const auto* box = get<sc::BoxCollider>();
    const sc::Vec3 size = box ? box->size() : kDefaultBody;
    const float slice = size.z / kSamples;
    // Half the diagonal of one slice, so its sphere takes in the slice's corners, plus the near
    // miss margin. The default body has 1 m slices: sqrt(0.81 + 0.25 + 0.25) is about 1.14, and a
    // margin of 1 gives 2.14 m.
    const float reach =
        std::sqrt(size.x * size.x / 4 + size.y * size.y / 4 + slice * slice / 4) + rules.nearMissMetres;
    const sc::Vec3 centre = object().position() + object().rotation() * (box ? box->center() : sc::Vec3{});
    const sc::Vec3 along = object().rotation() * sc::Vec3::forward();
    const auto* own = get<sc::RigidBody>();

    samples_.clear();
    for (int i = 0; i < kSamples; ++i) {
        // Middle of each slice, measured from the body's centre: -1.5, -0.5, 0.5 and 1.5 for a 4 m
        // body.
        const float t = (static_cast<float>(i) + 0.5f) * slice - size.z / 2;
        samples_.push_back(centre + along * t);
    }
    std::vector<const sc::RigidBody*> inReach;
    for (sc::Collider* c : physics->overlapSpheres(samples_, reach, hazardLayers, own)) {
        const sc::RigidBody* body = c->attachedRigidBody();
        if (!body || !body->isKinematic()) continue;
        // A body with several colliders is listed once, so it cannot earn several near misses in
        // one pass.
        if (std::find(inReach.begin(), inReach.end(), body) == inReach.end()) inReach.push_back(body);
    }
    for (const sc::RigidBody* body : inReach)
        if (!hazardOf(body)) near_.push_back({const_cast<sc::RigidBody*>(body), false});
    for (auto it = near_.begin(); it != near_.end();) {
        const sc::RigidBody* body = it->body.get();
        if (body && std::find(inReach.begin(), inReach.end(), body) != inReach.end()) {
            ++it;
            continue;
        }
        // Judged when the hazard leaves reach, as a touch may come at any time before that. A body
        // that no longer exists is dropped without points.
        if (body && !it->touched) award({StuntKind::NearMiss, rules.points.nearMiss, 0, 0, 0, 0, "NEAR MISS"});
        it = near_.erase(it);
    }
}

void StuntMeter::onCollisionEnter(const sc::Collision& collision) {
    const sc::RigidBody* body = collision.collider ? collision.collider->attachedRigidBody() : nullptr;
    // The shell on the track: a landing, on the roof as likely as not.
    if (!body && collision.collider && inAir_) chassisDown_ = true;
    if (!body || !body->isKinematic()) return;
    // The touch can arrive before watchHazards has listed the body; entering it here as touched
    // keeps it from being added later as a clean pass.
    if (Hazard* h = hazardOf(body))
        h->touched = true;
    else
        near_.push_back({const_cast<sc::RigidBody*>(body), true});
}

void StuntMeter::onTriggerEnter(sc::Collider& other) {
    if (over()) return;
    const sc::Object& volume = other.object();
    // The first finish line stops the clock for good; later ones, and checkpoints passed after it,
    // change nothing.
    if (!finish_ && (volume.compareTag("Finish") || volume.compareTag("finish2"))) finish_ = runFor_;
    // Both level kinds name their gates "CheckPoint…"; a gate passed again is no new split.
    if (!finish_ && volume.name().rfind("CheckPoint", 0) == 0 &&
        std::find(checkpointsPassed_.begin(), checkpointsPassed_.end(), &volume) == checkpointsPassed_.end()) {
        checkpointsPassed_.push_back(&volume);
        // At least 1, so a gate crossed at the very start still has a time above zero; 12.34 s is
        // kept as 1234.
        splits_.push_back(std::max(1, static_cast<int>(std::lround(static_cast<double>(runFor_) * 100))));
    }
    if (!volume.compareTag("star")) return;
    award({StuntKind::Star, rules.points.star, 0, 0, 0, 0, ""});
}

void StuntMeter::finishHere() {
    if (!finish_) finish_ = runFor_;
}

// The saving must come first, since showRun reads the before_, fresh_ and runCs_ it fills in.
void StuntMeter::saveRun(sc::Prefs& prefs, int mode, int level) {
    keepBests(prefs, mode, level);
    showRun(mode, level);
}

void StuntMeter::keepBests(sc::Prefs& prefs, int mode, int level) {
    // Read before saveBests overwrites them, or the panel would compare the run with itself.
    before_ = readBests(prefs, mode, level);
    fresh_ = saveBests(prefs, mode, level, score_, finish_);
    // 0 stands for a run without a finish, which gets no medal and no board entry.
    runCs_ = finish_ ? static_cast<int>(std::lround(static_cast<double>(*finish_) * 100)) : 0;
    // Written just with a new best time, so the stored splits belong to the run that set it.
    if (fresh_.time) prefs.setString(medal_keys::splits(mode, level), splitsText(splits_));
    const MedalBook* book = engine().service<MedalBook>();
    if (book && runCs_ > 0) saveMedal(prefs, mode, level, book->medalFor(mode, level, runCs_));
    if (runCs_ > 0) saveToBoard(prefs, mode, level, {runCs_, score_, utcDate(engine().clock().utcNow()), carName});
}

void StuntMeter::showRun(int mode, int level) {
    const MedalBook* book = engine().service<MedalBook>();
    const std::optional<int> author = book ? book->authors.of(mode, level) : std::nullopt;
    if (sc::Text* t = timeLine.get()) {
        t->text = runCs_ > 0 ? "TIME " + formatRunTime(runCs_) : std::string("TIME -");
        // A run of 2345 against a best of 2380 shows -0.35; a first finish has nothing to compare
        // with.
        if (runCs_ > 0 && before_.centiseconds > 0)
            t->text += "  " + signedSeconds(runCs_ - before_.centiseconds) + " VS BEST";
        if (starTotal) t->text += "  STARS " + std::to_string(count(StuntKind::Star)) + "/" + std::to_string(starTotal());
    }
    if (sc::Text* m = medalLine.get()) m->text = book ? medalResultText(book->rules, runCs_, author) : std::string();
    sc::Text* line = scoreLine.get();
    if (!line) return;
    line->text = scoreText(score_);
    if (fresh_.score && fresh_.time)
        line->text += "  NEW BEST SCORE AND TIME";
    else if (fresh_.score)
        line->text += "  NEW BEST";
    else if (fresh_.time)
        line->text += "  NEW BEST TIME";
}

void StuntMeter::levelEnded(const LevelEnd& end, LevelEndStage stage, sc::Prefs& prefs) {
    // Lost runs and other cars' ends are ignored, so they neither save nor stop this meter's
    // scoring.
    if (end.outcome != LevelOutcome::Won || end.run.car.get() != &object()) return;
    const int mode = end.run.timed ? kTimedMode : end.run.mode;
    switch (stage) {
        case LevelEndStage::Measure:
            ended_ = true;
            // Where the end is not itself the finish, the time stays as the finish line left it,
            // possibly unset.
            if (end.run.endIsFinish) finishHere();
            break;
        case LevelEndStage::Bests:
            keepBests(prefs, mode, end.run.played);
            break;
        case LevelEndStage::Results:
            showRun(mode, end.run.played);
            break;
        case LevelEndStage::KeepRun:
            break;
    }
}

void StuntMeter::onFrame() {
    sc::Text* line = callout.get();
    if (showing_) {
        // Counts real time, so slowing the game does not hold a callout longer. The text stays at
        // the queue's front while shown, because currentCallout reads it there.
        shownFor_ += time().unscaledDeltaTime();
        if (shownFor_ >= rules.calloutSeconds) {
            queue_.pop_front();
            showing_ = false;
        }
    }
    // Runs right after the removal above, so the next callout follows in the same frame without
    // the line blinking off. The queue drains even when there is no HUD line.
    if (!showing_ && !queue_.empty()) {
        showing_ = true;
        shownFor_ = 0;
        if (line) line->text = queue_.front();
    }
    if (line && line->object().activeSelf() != showing_) line->object().setActive(showing_);
}

}  // namespace game
