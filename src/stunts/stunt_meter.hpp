#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "level/level_end.hpp"
#include "platform/behaviour.hpp"
#include "platform/object.hpp"
#include "platform/physics.hpp"
#include "platform/prefs.hpp"
#include "platform/ui.hpp"
#include "platform/vehicle.hpp"
#include "stunts/personal_bests.hpp"
#include "stunts/stunt_rules.hpp"

namespace game {

enum class StuntKind { Air, Flip, Roll, Spin, CleanLanding, NearMiss, Star };

// One scored move, as the meter saw it.
struct Stunt {
    StuntKind kind;
    int points = 0;
    float airSeconds = 0;  // Air: game seconds with no wheel down
    float metres = 0;      // Air: take-off to landing, measured flat
    int turns = 0;         // Flip, Roll, Spin: full turns in one jump
    float degrees = 0;     // Flip, Roll, Spin: how far it turned, either way
    std::string callout;   // the HUD line, empty for moves that have their own effect (stars)
};

// Watches the player's car and scores its stunts: jumps (air time and length), flips,
// rolls and spins made in the air, clean landings, near misses of moving hazards, stars.
// It only observes: it never touches the car, the level's flow or the saved progress; it
// writes its own HUD callout and its own line on the completion panel, and at a won end of
// its car's run (heard from the level's end) keeps the run's bests. On the car object,
// ahead of the contact handler (which switches a taken star off before later behaviours
// hear of it).
class StuntMeter : public sc::Behaviour, public LevelEndListener {
public:
    StuntRules rules;
    // The HUD line that names each stunt as it is earned; shown while it has something to say.
    sc::Ref<sc::Text> callout;
    // The completion panel's stunt score line.
    sc::Ref<sc::Text> scoreLine;
    // The completion panel's time line ("TIME 0:23.45  -0.35 VS BEST  STARS 3/5") and medal
    // line ("SILVER MEDAL  0.42 TO GOLD"); either may be absent.
    sc::Ref<sc::Text> timeLine;
    sc::Ref<sc::Text> medalLine;
    // The stars the level holds in all, for the time line; none leaves the stars out.
    std::function<int()> starTotal;
    // The car's name, as the level's board shows it.
    std::string carName;
    // Layers of the hazards that count for near misses; only those on kinematic bodies
    // (the ones the level moves) are moving hazards.
    sc::LayerMask hazardLayers = 0;
    // Whether the run is on; none means always. While it is off (a countdown, a car out of
    // play waiting for its second chance, the level over) nothing is scored, the run's
    // clock stands still and a jump in progress is forgotten; a car back in play in the air
    // makes no jump before it has been down.
    std::function<bool()> inPlay;

    int score() const { return score_; }
    // Game seconds in play from the car's start to the first finish line it crossed; none before.
    std::optional<float> finishSeconds() const { return finish_; }
    // Game seconds in play so far.
    float runSeconds() const { return runFor_; }
    // The run's time at each checkpoint it passed (the first pass of each), in hundredths.
    const std::vector<int>& splits() const { return splits_; }
    // The run reached its finish now, whether or not the meter saw a finish line (a level
    // whose own finish volume ends it); the first finish counts.
    void finishHere();
    // The level's end: keeps the run's bests, its medal and (with a new best time) its
    // splits under `mode` and `level` (inside the end's own transaction), and writes the
    // completion panel's lines: which bests are new, the time against the best, the medal.
    void saveRun(sc::Prefs& prefs, int mode, int level);
    // LevelEndListener: a won run of this car closes its clock (on a level whose end is its
    // finish), keeps its bests and shows them, and nothing more is scored.
    void levelEnded(const LevelEnd& end, LevelEndStage stage, sc::Prefs& prefs) override;
    const std::vector<Stunt>& stunts() const { return stunts_; }
    int count(StuntKind kind) const;
    bool airborne() const { return inAir_; }
    // The line the HUD shows now, empty when none.
    std::string currentCallout() const { return showing_ ? queue_.front() : std::string(); }
    // "STUNT SCORE 1234".
    static std::string scoreText(int score);

    // Past this many metres in one physics tick the car was put somewhere (a reset), not driven.
    static constexpr float kTeleportMetres = 8;

protected:
    void onEnabled() override;
    void onDisabled() override;
    void onPhysicsTick() override;
    void onFrame() override;
    void onTriggerEnter(sc::Collider& other) override;
    void onCollisionEnter(const sc::Collision& collision) override;

private:
    struct Hazard {
        sc::Ref<sc::RigidBody> body;
        bool touched = false;
    };

    bool over() const;
    // The two halves of saveRun: the writes, inside the end's transaction, and the
    // completion panel's lines, once it is saved.
    void keepBests(sc::Prefs& prefs, int mode, int level);
    void showRun(int mode, int level);
    // Drops whatever was in progress: a jump, a landing, the hazards in reach.
    void forgetMoves();
    void award(Stunt s);
    void land(sc::Vec3 at);
    void watchHazards();
    Hazard* hazardOf(const sc::RigidBody* body);

    int score_ = 0;
    float runFor_ = 0;
    std::optional<float> finish_;
    bool ended_ = false;  // the level's end was heard: nothing more is scored
    // What the end saved, for the results it shows.
    LevelBests before_;
    NewBests fresh_;
    int runCs_ = 0;
    std::vector<Stunt> stunts_;
    std::vector<int> splits_;
    std::vector<const sc::Object*> checkpointsPassed_;

    bool seen_ = false;  // a first tick has been observed
    bool groundFirst_ = false;  // back in play in the air: no jump before a wheel is down
    sc::Vec3 lastPos_;
    sc::Quat lastRot_;
    bool inAir_ = false;
    bool chassisDown_ = false;  // the body itself hit static ground since the last tick
    float air_ = 0;
    sc::Vec3 takeOff_;
    sc::Vec3 turned_;  // degrees turned about the car's own x, y, z axes in this jump
    bool landing_ = false;
    float landingFor_ = 0;

    std::vector<Hazard> near_;
    std::vector<sc::Vec3> samples_;  // scratch: the points along the body the near misses are looked for around

    std::deque<std::string> queue_;
    bool showing_ = false;
    float shownFor_ = 0;
};

}  // namespace game
