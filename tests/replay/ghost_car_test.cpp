// The ghost car of the level scenes, built from data/ on the real physics world: when it
// comes, how it follows its track, and that nothing in the world ever meets it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "arena/arena_scene_world.hpp"
#include "arena/levels_info.hpp"
#include "core/pref_keys.hpp"
#include "timed/game_manager_script.hpp"
#include "platform/input.hpp"
#include "platform/particles.hpp"
#include "platform/physics.hpp"
#include "platform/vehicle.hpp"
#include "replay/level_probe.hpp"
#include "replay/replay_fixture.hpp"
#include "replay/ghost_car.hpp"
#include "scenes/timed_scene.hpp"

namespace {

using game::GhostPose;
using game::GhostTrack;
using game::RunKey;
using scenetest::SceneWorld;
namespace fs = std::filesystem;

// Runs kept in memory, made when first asked for (so a test can lay a track through the
// level the controller has just picked); remembers what it was asked.
class MemoryGhosts : public game::GhostSource {
public:
    // Called for each ask whose key has no track yet. An empty function or a nullopt means no run,
    // and that answer is not kept, so the next ask for the same key calls it again.
    std::function<std::optional<GhostTrack>(const RunKey&)> make;
    // Holds every ask, those answered from `kept_` too, so a size of 1 proves that the scene asked
    // exactly once.
    std::vector<RunKey> asked;

    // The pointer handed out points into `kept_`. Map nodes stay where they are when others are
    // added, so it holds for as long as this source lives.
    const GhostTrack* bestTrack(const RunKey& key) override {
        asked.push_back(key);
        auto it = kept_.find(id(key));
        if (it == kept_.end()) {
            std::optional<GhostTrack> made = make ? make(key) : std::nullopt;
            if (!made) return nullptr;
            it = kept_.emplace(id(key), std::move(*made)).first;
        }
        return &it->second;
    }

private:
    // Only these three values tell tracks apart. The fourth value a key can carry, as in the mode
    // 4 test, is left out, so keys that differ in it alone share a track.
    static std::tuple<bool, int, int> id(const RunKey& k) { return {k.timed, k.mode, k.level}; }
    std::map<std::tuple<bool, int, int>, GhostTrack> kept_;
};

// Puts point i at tick i * ticksEach, all with the one rotation: two points and 100 give poses at
// ticks 0 and 100. The same point twice in a row makes the ghost stand there for ticksEach ticks.
// No points give a track with no poses.
GhostTrack through(const std::vector<sc::Vec3>& points, uint32_t ticksEach, sc::Quat rotation = sc::Quat::identity()) {
    GhostTrack t;
    for (size_t i = 0; i < points.size(); ++i) t.poses.push_back({uint32_t(i) * ticksEach, points[i], rotation});
    return t;
}

// An arena scene with (or without) a ghost source, tick counting from the scene's first.
struct GhostWorld {
    SceneWorld w;
    // Made even when it is not provided to the engine, so a test can set `make` and check that
    // `asked` stayed empty without a null check.
    std::shared_ptr<MemoryGhosts> ghosts = std::make_shared<MemoryGhosts>();
    uint64_t ticksBefore = 0;

    explicit GhostWorld(bool withSource = true) {
        // Provided before `start` loads a scene, so the source is already there when the scene's
        // behaviours look for one. `make` can still be set between the two.
        if (withSource) w.engine.provide<game::GhostSource>(ghosts);
    }
    // Preferences a test wants must be written before this call, as the scene loads and starts
    // inside it.
    void start(int mode, int level) {
        w.prefs.setInt(game::keys::mode, mode);
        w.prefs.setInt(game::keys::levelNo(mode), level);
        w.prefs.setInt(game::keys::selectedVehicle, 1);
        // The level goes into this static as well as into the preferences, so a value left by an
        // earlier test in the same process cannot differ from the one asked for here.
        game::Selections::selectedLevelNo = level;
        w.engine.scenes().load("mode" + std::to_string(mode));
        w.engine.frame();  // the scene loads at the end of this frame
        // Read between the load and the first ticks. One frame later the scene's first ticks would
        // already be in the count, and `sceneTicks` would run behind the poses.
        ticksBefore = w.engine.time().physicsTickCount();
        w.engine.frame();  // its behaviours start, then its first ticks
    }
    // Looked up afresh on each call, so it gives null once the ghost is gone and keeps no stale
    // pointer.
    sc::Object* ghost() { return w.engine.find(game::kGhostCarPath); }
    uint32_t sceneTicks() { return uint32_t(w.engine.time().physicsTickCount() - ticksBefore); }
    // Where a run recorded in this scene stands now, in its pose numbers: pose t was taken
    // after the scene's tick t (the first is 0), and the clock is a share of a step past
    // the last tick.
    double sceneMoment() {
        const sc::Time& t = w.engine.time();
        // With 3 ticks done, a step of 0.02 s and the clock 0.005 s past the last tick, this is 3
        // - 1 + 0.25 = 2.25: a quarter of the way from pose 2 to pose 3.
        return double(sceneTicks()) - 1 + (t.time() - t.fixedTime()) / t.fixedDeltaTime();
    }
};

// Breadth first with the root at the front. The list grows while it is walked, so the loop goes by
// index and reads the size each time; an iterator would be invalid after a push_back.
std::vector<sc::Object*> subtree(sc::Object& root) {
    std::vector<sc::Object*> out{&root};
    for (size_t i = 0; i < out.size(); ++i)
        for (sc::Object* c : out[i]->children()) out.push_back(c);
    return out;
}

// ---------------------------------------------------------------- when a ghost comes

struct Spawning {
    // Serves both as the message of a failed check and as the source of the case's test name, so
    // it has to be unique among the cases.
    const char* what;
    bool source;
    std::optional<int> setting;  // "GhostCar", absent when none
    bool runKept;
    bool ghost;
};

class GhostSpawning : public ::testing::TestWithParam<Spawning> {};

TEST_P(GhostSpawning, ComesOnlyWhenShownAndARunOfTheLevelIsKept) {
    const Spawning c = GetParam();
    GhostWorld g(c.source);
    // With no setting the key is left unwritten, which is a case of its own: a player who never
    // touched the option still gets a ghost.
    if (c.setting) g.w.prefs.setInt(game::keys::ghostCar, *c.setting);
    g.ghosts->make = [&](const RunKey&) -> std::optional<GhostTrack> {
        if (!c.runKept) return std::nullopt;
        return through({{0, 1, 0}, {0, 1, 50}}, 100);
    };
    g.start(1, 2);
    g.w.engine.frame();  // a ghost without a run is gone by the end of its first frame
    EXPECT_EQ(g.ghost() != nullptr, c.ghost) << c.what;
    // An absent setting counts as 1, shown. The store is asked even when it turns out to keep no
    // run, so `runKept` plays no part here.
    if (c.source && c.setting.value_or(1) != 0) {
        // An assertion that ends the test, because the next line reads the first element.
        ASSERT_EQ(g.ghosts->asked.size(), 1u) << c.what;
        EXPECT_EQ(g.ghosts->asked[0], (RunKey{false, 1, 2})) << c.what;
    } else {
        EXPECT_TRUE(g.ghosts->asked.empty()) << c.what << ": the store is not asked when ghosts are off";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GhostSpawning,
    ::testing::Values(Spawning{"never set, a run kept", true, std::nullopt, true, true},
                      Spawning{"shown, a run kept", true, 1, true, true},
                      Spawning{"hidden, a run kept", true, 0, true, false},
                      Spawning{"shown, no run of the level", true, 1, false, false},
                      Spawning{"shown, no run store", false, 1, true, false}),
    [](const auto& p) {
        // Test names may hold only letters, digits and underscores, so each other character is
        // replaced: "never set, a run kept" becomes "never_set__a_run_kept".
        std::string name = p.param.what;
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(uint8_t(ch)); }, '_');
        return name;
    });

TEST(GhostCar, RacesTheLevelActuallyPlayedWhenModeFourSwapsIt) {
    GhostWorld g;
    g.ghosts->make = [](const RunKey&) { return through({{0, 1, 0}}, 1); };
    g.start(4, 14);
    // `activeLevelNo` counts from 0 and the key's level from 1, hence the 1 added.
    const int played = g.w.gm().activeLevelNo + 1;
    // Were the two numbers equal, the key below could not show which of them the ghost was chosen
    // by.
    ASSERT_NE(played, 14) << "mode 4 plays another level in place of 14";
    ASSERT_EQ(g.ghosts->asked.size(), 1u);
    // The level that is played comes third and the level that was picked, 14, comes last.
    EXPECT_EQ(g.ghosts->asked[0], (RunKey{false, 4, played, 14}));
}

// ---------------------------------------------------------------- how it drives

TEST(GhostCar, FollowsItsTrackTickByTickBlendingBetweenAndStopsAtItsEnd) {
    GhostWorld g;
    const sc::Quat turned = sc::Quat::euler(0, 90, 0);
    GhostTrack track;
    // The first leg moves and turns at once over 40 ticks; the second only moves, over 60. Both
    // kinds of blend are covered, and legs of unequal length show up a ghost that ignores the
    // poses' ticks.
    track.poses = {{0, {0, 2, 0}, sc::Quat::identity()}, {40, {8, 2, 0}, turned}, {100, {8, 2, 30}, turned}};
    g.ghosts->make = [&](const RunKey&) { return track; };
    g.start(1, 1);
    sc::Object* ghost = g.ghost();
    ASSERT_NE(ghost, nullptr);

    int blended = 0;
    // The last pose is at tick 100, so the final 30 ticks check that the ghost stays put after its
    // track has run out.
    while (g.sceneTicks() < 130) {
        g.w.engine.frame();
        // Taken after the frame, so it is the moment the ghost has just been placed for. The
        // expected pose comes from the track itself at that moment.
        const double at = g.sceneMoment();
        const GhostPose want = *track.at(at);
        ASSERT_LT((ghost->position() - want.position).length(), 1e-3f) << "at tick " << at;
        ASSERT_LT(sc::angleBetween(ghost->rotation(), want.rotation), 0.25f) << "at tick " << at;
        // Counts the frames whose moment is not a whole tick and lies before the last pose. Later
        // frames would prove nothing, since the pose no longer changes.
        blended += at != std::floor(at) && at < 100;
    }
    EXPECT_GT(blended, 50) << "frames fall between ticks, and the ghost is drawn between them";
    EXPECT_LT((ghost->position() - sc::Vec3{8, 2, 30}).length(), 1e-4f) << "past its end it stands at the last pose";

    // Time stands still in a pause, and so does the ghost.
    g.w.engine.time().setTimeScale(0);
    // Compared for exact equality below, with no tolerance: at time scale 0 even a tiny drift
    // counts as movement.
    const sc::Vec3 before = ghost->position();
    g.w.runSeconds(1);
    EXPECT_EQ(ghost->position(), before);
}

TEST(GhostCar, WearsThePlayersCarSeeThroughWithNoBodyColliderOrController) {
    GhostWorld g;
    g.ghosts->make = [](const RunKey&) { return through({{0, 1, 0}, {0, 1, 20}}, 100); };
    g.start(1, 1);
    sc::Object* ghost = g.ghost();
    ASSERT_NE(ghost, nullptr);

    // Multisets, because parts such as wheels can share name, shape and size. A plain set would
    // merge them and miss a lost or doubled part.
    std::multiset<std::tuple<std::string, int, float>> carLook, ghostLook;
    // The car's side keeps only parts that are drawn, active and not particle emitters. The
    // ghost's side is not filtered, so a hidden part or an emitter copied onto it breaks the
    // equality below.
    for (sc::Object* o : subtree(g.w.car()))
        if (o->visual && o->activeInHierarchy() && !o->get<sc::ParticleEmitter>())
            carLook.insert({o->name(), int(o->visual->shape), o->visual->size.x});
    for (sc::Object* o : subtree(*ghost)) {
        EXPECT_EQ(o->get<sc::RigidBody>(), nullptr) << o->path();
        EXPECT_EQ(o->get<sc::Collider>(), nullptr) << o->path();
        EXPECT_EQ(o->get<sc::CarController>(), nullptr) << o->path();
        EXPECT_EQ(o->tag(), "Untagged") << o->path();
        // The checks above hold for objects without a visual too; only the look and the opacity
        // need one.
        if (!o->visual) continue;
        ghostLook.insert({o->name(), int(o->visual->shape), o->visual->size.x});
        EXPECT_LT(o->visual->color.a, 0.6f) << o->path() << " is see-through";
        EXPECT_GT(o->visual->color.a, 0.2f) << o->path() << " but still seen";
    }
    EXPECT_EQ(ghostLook, carLook) << "the same parts as the player's car";
    // The controller must not take the ghost for a car, neither as the active one nor in its list.
    EXPECT_NE(g.w.gm().activeCar(), ghost);
    for (const sc::Ref<sc::Object>& car : g.w.gm().Cars) EXPECT_NE(car.get(), ghost);
}

TEST(GhostCar, FadesWhereItMeetsThePlayersCarAndComesBackAsItDrivesOff) {
    GhostWorld g;
    // Filled in by `make`, which runs while the scene starts, because the car's place is known
    // only once the level is loaded.
    sc::Vec3 spawn, ahead;
    g.ghosts->make = [&](const RunKey&) {
        spawn = g.w.car().position();
        ahead = spawn + g.w.car().rotation() * sc::Vec3{0, 0, 30};
        // Poses at ticks 0, 60 and 120: the ghost stands on the car for 60 ticks, drives off over
        // the next 60, and is at `ahead` when the loop below ends at tick 130.
        return through({spawn, spawn, ahead}, 60);
    };
    g.start(1, 1);
    sc::Object* ghost = g.ghost();
    ASSERT_NE(ghost, nullptr);
    auto* driver = ghost->get<game::GhostCar>();
    // Every drawn part must carry exactly the driver's opacity, so the ghost fades as a whole and
    // no part stays solid.
    auto partsAt = [&](float alpha) {
        for (sc::Object* o : subtree(*ghost)) {
            if (o->visual) {
                EXPECT_FLOAT_EQ(o->visual->color.a, alpha) << o->path();
            }
        }
    };
    // Read straight after the start, while the ghost still stands on the spawn point.
    const float inside = driver->opacity();
    EXPECT_LT(inside, 0.2f) << "on the player's car the ghost is faint";
    partsAt(inside);
    while (g.sceneTicks() < 130) g.w.engine.frame();
    const float away = driver->opacity();
    EXPECT_GT(away, 0.45f) << "20 m away it is seen in full";
    partsAt(away);
}

// ---------------------------------------------------------------- nothing meets it

// What a run of a level leaves behind that a ghost must not change.
struct Aftermath {
    uint64_t physicsHash = 0;
    bool passed = false, completed = false;
    int failures = 0;
    float timeScale = 0;
    sc::Vec3 carAt, carVelocity;
    std::vector<std::string> log;
    std::vector<sc::Vec3> ghostPath;
    bool ghostSeenByQueries = false;

    // `ghostPath` and `ghostSeenByQueries` are left out, since they describe the ghost and would
    // differ between a run with one and a run without. Floats are compared exactly: a nudge too
    // small to see is still a difference.
    bool operator==(const Aftermath& o) const {
        return physicsHash == o.physicsHash && passed == o.passed && completed == o.completed &&
               failures == o.failures && timeScale == o.timeScale && carAt == o.carAt && carVelocity == o.carVelocity &&
               log == o.log;
    }
};

// Every volume and hazard of the running level a car could meet: triggers (finish, fail
// nets, checkpoints, jump volumes, stars, boxes) and moving bodies, with their tags.
std::vector<std::pair<std::string, sc::Vec3>> meetingPoints(SceneWorld& w) {
    std::vector<std::pair<std::string, sc::Vec3>> out;
    std::vector<sc::Collider*> colliders;
    w.level().getAllInChildren(colliders, false);
    for (sc::Collider* c : colliders) {
        const sc::RigidBody* body = c->attachedRigidBody();
        // A solid collider counts only on a kinematic body, so fixed road pieces and bodies moved
        // by forces are passed over. A collider may have no body at all, hence the null check.
        if (!c->isTrigger() && !(body && body->isKinematic())) continue;
        const sc::Object& o = c->object();
        // The centre is given in the object's own axes, so it is turned by the object's rotation
        // before it is added. A trigger on a kinematic body is listed as "hazard", whatever its
        // tag.
        out.emplace_back(body && body->isKinematic() ? "hazard" : o.tag(), o.position() + o.rotation() * c->center());
    }
    return out;
}

// Sets the ghost's pace in `runLevel` and the length of the run in the test below. Both must use
// the same value, or the run could end before the ghost has reached the last point.
constexpr uint32_t kTicksEach = 5;

// A level run for `seconds` with the player's car as `drive` leaves it; with a ghost
// source, the ghost goes through every meeting point of the level, or stands on `ghostAt`.
Aftermath runLevel(int mode, int level, bool withGhost, double seconds, const std::function<void(SceneWorld&)>& drive,
                   std::optional<sc::Vec3> ghostAt = std::nullopt) {
    // Without a source `make` is never called, so the ghost is the only thing that differs between
    // the two runs.
    GhostWorld g(withGhost);
    g.ghosts->make = [&](const RunKey&) {
        // Two equal poses 10000 ticks apart keep the ghost on one spot for 200 s at 50 ticks a
        // second, far longer than the runs here.
        if (ghostAt) return through({*ghostAt, *ghostAt}, 10000);
        // A few ticks on each, a few ticks between.
        std::vector<sc::Vec3> points;
        // Each point goes in twice. With 5 ticks a pose, the first point is held from tick 0 to 5,
        // the way to the second takes until tick 10, and that one is held until 15.
        for (const auto& [tag, at] : meetingPoints(g.w)) points.insert(points.end(), {at, at});
        return through(points, kTicksEach);
    };
    // Marked before the load, so lines logged while the scene is built and started are compared as
    // well.
    const size_t logMark = g.w.engine.log().mark();
    g.start(mode, level);
    // Called once, not once a frame, so whatever it does to the input has to last for the whole
    // run.
    drive(g.w);
    Aftermath a;
    auto* physics = g.w.engine.service<sc::Physics>();
    const double end = g.w.gameTime() + seconds;
    while (g.w.gameTime() < end) {
        g.w.engine.frame();
        if (sc::Object* ghost = g.ghost()) {
            a.ghostPath.push_back(ghost->position());
            // Climbs from each collider found to the scene's root, so a collider on any part of
            // the ghost counts, not just one on its top object. One hit in any frame is enough to
            // set the flag for good.
            for (sc::Collider* c : physics->overlapSphere(ghost->position(), 4, sc::kAllLayers))
                for (const sc::Object* o = &c->object(); o; o = o->parent()) a.ghostSeenByQueries |= o == ghost;
        }
    }
    if (withGhost) {
        EXPECT_NE(g.ghost(), nullptr) << "the ghost drove";
    }
    a.physicsHash = g.w.physics->stateHash();
    a.passed = g.w.gm().isPassed;
    a.completed = g.w.gm().isCompleted;
    a.failures = g.w.gm().failedtime();
    a.timeScale = g.w.engine.time().timeScale();
    a.carAt = g.w.car().position();
    a.carVelocity = g.w.body().velocity();
    for (const sc::LogLine& line : g.w.engine.log().since(logMark)) a.log.push_back(line.text);
    return a;
}

class GhostMeetsNothing : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(GhostMeetsNothing, DrivenThroughEveryVolumeAndHazardOfTheLevelItTriggersNothing) {
    const auto [mode, level] = GetParam();
    std::vector<std::pair<std::string, sc::Vec3>> points;
    {
        // A world of its own, gone before the runs begin. The points are needed first, because
        // they set how long the runs last; the ghost collects its own points again when its level
        // loads.
        SceneWorld w;
        w.start(mode, level);
        points = meetingPoints(w);
    }
    // Guards against an empty success: in a level without these volumes the ghost would trigger
    // nothing whatever it was made of.
    std::set<std::string> tags;
    for (const auto& [tag, at] : points) tags.insert(tag);
    EXPECT_TRUE(tags.count("gameover")) << "a fail net";
    EXPECT_TRUE(tags.count("checkPoint")) << "a checkpoint";
    EXPECT_TRUE(tags.count("Finish") || tags.count("finish2")) << "a finish";

    // A point takes 2 poses of 5 ticks of 0.02 s, or 0.2 s, and a second is added as a margin: 30
    // points give 7 s.
    const double seconds = double(points.size()) * 2 * kTicksEach * 0.02 + 1;
    auto standStill = [](SceneWorld&) {};
    const Aftermath without = runLevel(mode, level, false, seconds, standStill);
    const Aftermath with = runLevel(mode, level, true, seconds, standStill);
    EXPECT_FALSE(with.ghostSeenByQueries) << "no query of the physics world finds the ghost";
    EXPECT_FALSE(with.passed);
    EXPECT_EQ(with.failures, 0);
    EXPECT_EQ(with.timeScale, 1.0f) << "no jump volume slowed time";
    EXPECT_TRUE(with == without) << "the ghost changed the level's run";
    for (const auto& [tag, at] : points) {
        // Starts huge, so a ghost that left no path fails here. The path is sampled once a frame,
        // which is why half a unit of distance is allowed.
        float nearest = 1e9f;
        for (sc::Vec3 p : with.ghostPath) nearest = std::min(nearest, (p - at).length());
        EXPECT_LT(nearest, 0.5f) << "the ghost went through the " << tag << " at " << at.x << "," << at.y << "," << at.z;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, GhostMeetsNothing,
                         ::testing::Values(std::tuple{1, 1}, std::tuple{1, 6}, std::tuple{2, 3}, std::tuple{3, 4},
                                           std::tuple{5, 7}));

TEST(GhostCar, ThePlayersCarDrivesThroughItUndeflected) {
    sc::Vec3 spawn, forward, ahead;
    {
        SceneWorld w;
        w.start(1, 1);
        spawn = w.car().position();
        forward = w.car().rotation() * sc::Vec3::forward();
        ahead = spawn + forward * 12;
    }
    // Pressed and never released, so the key stays down for all 4 seconds.
    auto floorIt = [](SceneWorld& w) { w.engine.input().press(sc::key::UpArrow); };
    // The spot is passed here too but goes unused, as there is no ghost to stand on it.
    const Aftermath without = runLevel(1, 1, false, 4, floorIt, ahead);
    const Aftermath with = runLevel(1, 1, true, 4, floorIt, ahead);
    ASSERT_FALSE(with.ghostPath.empty());
    EXPECT_LT((with.ghostPath.back() - ahead).length(), 1e-3f) << "the ghost stood in the car's way";
    EXPECT_TRUE(with == without) << "the car met the ghost";
    // The dot product measures the way made along the starting direction. More than 17 is needed,
    // 5 past the ghost at 12; without this, two equal runs that both stopped short of it would
    // pass.
    EXPECT_GT(sc::dot(with.carAt - spawn, forward), 12 + 5.0f) << "the car went on past where the ghost stands";
}

// ---------------------------------------------------------------- a real kept run

// The campaign's autopilot wins a level and the run is kept; played again the same way,
// the level's ghost is that run: it drives inside the car, tick for tick, and the run
// beside it is the same run.
TEST(GhostCar, ARunKeptByTheStoreRidesInsideTheSameRunPlayedAgain) {
    // The process id keeps test processes that run side by side out of each other's folder. What
    // an earlier process with the same id left behind is removed next, since a kept run would give
    // the first play a ghost.
    const fs::path dir = fs::temp_directory_path() / ("ghost_car_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const RunKey key{false, 1, 1};
    std::vector<uint64_t> firstChecks;
    {
        sc::test::RecordedLevel first(key, dir);
        ASSERT_TRUE(first.play());
        // Copied out, because the recorder goes away with `first` at the end of this block.
        firstChecks = first.recorder().lastFinished()->checks;
        EXPECT_EQ(first.engine().find(game::kGhostCarPath), nullptr) << "no run was kept yet";
    }

    sc::test::RecordedLevel again(key, dir);
    int close = 0, far = 0;
    ASSERT_TRUE(again.play(300, [&](int) {
        // Frames without a ghost or a car body are skipped rather than failed. The count of close
        // frames demanded below keeps the test from passing on skipped frames alone.
        sc::Object* ghost = again.engine().find(game::kGhostCarPath);
        sc::Object* car = game::level_probe::playerCar();
        if (!ghost || !car || !car->get<sc::RigidBody>()) return;
        const sc::Time& t = again.engine().time();
        // How far the clock is past the last tick, as a share of one step: 0 on the tick, 0.5
        // halfway to the next.
        const double share = (t.time() - t.fixedTime()) / t.fixedDeltaTime();
        // Between two frames the car stands at its last tick; the ghost is there too when
        // the clock is on that tick (the poses between samples are blended).
        if (share > 0.01 || car->get<sc::RigidBody>()->velocity().length() < 5) return;
        ((ghost->position() - car->position()).length() < 0.1f ? close : far) += 1;
    }));
    EXPECT_GT(close, 100);
    EXPECT_EQ(far, 0) << "the ghost ran ahead of or behind the run it recorded";
    // Equal checks show that the second run, with a ghost beside it, went through the same
    // recorded states as the first, which had none.
    EXPECT_EQ(again.recorder().lastFinished()->checks, firstChecks) << "racing the ghost changed the run";
    fs::remove_all(dir);
}

// ---------------------------------------------------------------- the timed levels

TEST(GhostCar, TimedLevelsRaceTheirOwnRunsBesideTheControllersCar) {
    SceneWorld w;
    auto content = game::loadTimedContent(STUNTCAR_DATA_DIR, "https://example.com");
    // The lambda holds its own share of the content, so it is still there whenever the engine
    // builds the scene.
    w.engine.scenes().add("GamePlay", [content](sc::Engine& e) { game::buildTimedScene(e, *content); });
    auto ghosts = std::make_shared<MemoryGhosts>();
    ghosts->make = [](const RunKey&) { return through({{0, 1, 0}, {0, 1, 40}}, 200); };
    w.engine.provide<game::GhostSource>(ghosts);
    w.prefs.setInt(game::keys::level, 3);
    w.engine.scenes().load("GamePlay");
    // One frame loads the scene and the next starts its behaviours, which is when the store is
    // asked.
    w.engine.runFrames(2);

    ASSERT_EQ(ghosts->asked.size(), 1u);
    // A timed run's key has mode 0, and its level is the number from the preferences.
    EXPECT_EQ(ghosts->asked[0], (RunKey{true, 0, 3}));
    sc::Object* ghost = w.engine.find(game::kGhostCarPath);
    ASSERT_NE(ghost, nullptr);
    // Timed levels have a controller class of their own with its own car list, so the arena checks
    // say nothing about this one.
    game::GameManagerScript& gm = *game::GameManagerScript::instance.get();
    EXPECT_NE(gm.activeCar.get(), ghost);
    for (const sc::Ref<sc::Object>& car : gm.cars) EXPECT_NE(car.get(), ghost);
    int parts = 0;
    for (sc::Object* o : subtree(*ghost)) parts += o->visual.has_value();
    EXPECT_GE(parts, 10) << "the body, its trim and four wheels";
}

}  // namespace
