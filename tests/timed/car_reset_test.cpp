/*
 * Drives the timed level's manager through car resets, checkpoints, nitro and the brake hint in a
 * headless world, and checks where the car, the respawn point and the camera end up. Each test
 * builds its own TimedWorld, brings it into play with startPlaying() or leaves it in the intro
 * with load(), then mixes direct calls on the manager with engine frames. Additions to the scene
 * go through `decorate`, which has to be set before the start because it runs while the scene is
 * built.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "timed_world.hpp"

namespace {

using game::CheckPointScript;
using game::GameManagerScript;
using timedtest::kFrame;
using timedtest::TimedWorld;

// The car tumbling somewhere off the respawn point.
void throwCar(TimedWorld& w) {
    w.teleport({25, 4, 80});
    w.car().setRotation(sc::Quat::euler(40, 100, 70));
    // The body is turned along with the object, so that physics goes on from the tumbled pose as
    // well.
    w.body().moveRotation(w.car().rotation());
    w.body().setVelocity({3, 5, -9});
    w.body().setAngularVelocity({2, -1, 4});
}

TEST(TimedReset, LiftsTheCarOnTheRespawnPointUprightAtItsYawAndStill) {
    TimedWorld w;
    w.startPlaying();
    w.respawn().setPosition({4, 2, 30});
    w.respawn().setLocalEulerAngles({12, 75, -8});  // only the yaw counts
    throwCar(w);
    w.engine.frame();
    // Stopped by hand, so that the check after ResetCar() shows the reset itself restarting the
    // countdown.
    w.gm().isTimerOn = false;

    w.gm().ResetCar();
    EXPECT_TRUE(w.gm().isTimerOn);
    // Step to the next physics tick, where the body is moved.
    const uint64_t ticks = w.engine.time().physicsTickCount();
    while (w.engine.time().physicsTickCount() == ticks) w.engine.frame();
    const sc::Vec3 p = w.car().position();
    EXPECT_NEAR(p.x, 4, 0.02f);
    EXPECT_NEAR(p.z, 30, 0.02f);
    // The respawn point is at y = 2 and the lift is 1.6 m, so the car belongs at about 3.6; the 5
    // cm of tolerance leave room for the first tick's fall.
    EXPECT_NEAR(p.y, 2 + GameManagerScript::kRespawnLift, 0.05f) << "1.6 m up, then it falls";
    const sc::Vec3 angles = w.car().eulerAngles();
    EXPECT_NEAR(angles.y, 75, 0.5f);
    // An up vector with y = 1 rules out pitch and roll together, so the respawn point's 12 and -8
    // degrees did not reach the car.
    EXPECT_LT(std::fabs(w.car().up().y - 1), 1e-3f) << "upright";
    EXPECT_LT(w.body().velocity().length(), 0.5f) << "no speed but what one tick of falling gives";
    EXPECT_LT(w.body().angularVelocity().length(), 0.05f);
}

// The following camera goes with the car to the respawn point at once, behind it and above
// the road, instead of flying there from where the car fell (through the deck).
TEST(TimedReset, TheFollowingCameraComesBackWithTheCarAtOnce) {
    TimedWorld w;
    w.startPlaying();
    sc::Object& cam = *w.gm().vehicleCam;
    ASSERT_EQ(cam.get<sc::ChaseCamera>()->target.get(), &w.car());
    w.teleport({25, -30, 80});  // down a pit, far below and beside the deck
    w.runSeconds(1);
    // Without this check the ones after the respawn could pass with a camera that had never left
    // the road.
    ASSERT_LT(cam.position().y, 0) << "the camera followed it down";
    w.gm().OneMoreChanceCarSpawner();
    const sc::ChaseCamera& chase = *cam.get<sc::ChaseCamera>();
    // No frame has run since the call, so these positions show what the spawner did itself and not
    // what the camera's following made of it later.
    const sc::Vec3 car = w.car().position();
    EXPECT_NEAR(cam.position().y, car.y + chase.height, 0.01f) << "above the car at once";
    const sc::Vec3 flat{cam.position().x - car.x, 0, cam.position().z - car.z};
    EXPECT_NEAR(flat.length(), chase.distance, 0.05f) << "behind it, not on the way there";
    for (int i = 0; i < 30; ++i) {
        w.engine.frame();
        EXPECT_GT(cam.position().y, w.car().position().y) << "never below the car on the way back, frame " << i;
    }
}

// Each case brings the level into a state where the button must do nothing, moves the car away and
// presses. The car still being far off and no new sound in the log show that the press was
// dropped.
TEST(TimedReset, TheButtonIsRefusedInTheIntroWhilePausedAfterTheEndAndWhileTheCarIsOut) {
    struct Case {
        const char* when;
        std::function<void(TimedWorld&)> arrange;
    };
    const Case cases[] = {
        {"in the intro", [](TimedWorld&) {}},
        {"while paused", [](TimedWorld& w) { w.gm().PauseButton(); }},
        {"after completion", [](TimedWorld& w) { w.gm().LevelCompleted(); }},
        {"after the final failure", [](TimedWorld& w) { w.gm().GameFailed(); }},
        {"while the car is out of play", [](TimedWorld& w) { w.gm().isDestroyed = true; }},
    };
    for (const Case& c : cases) {
        TimedWorld w;
        // The intro case only loads the level, since startPlaying() would run past the intro.
        if (std::string(c.when) == "in the intro")
            w.load();
        else
            w.startPlaying();
        c.arrange(w);
        w.teleport({25, 0.9f, 80});
        w.engine.frame();
        // Taken right before the press, so that sounds made while arranging the case, by a pause
        // or by the end of the level, are not counted.
        const size_t mark = w.engine.audio().mark();
        w.gm().ResetCarButton();
        w.engine.runFrames(3);
        EXPECT_GT(sc::distance(w.car().position(), w.respawn().position()), 50.0f) << c.when;
        EXPECT_TRUE(w.engine.audio().since(mark).empty()) << c.when << ": no click either";
    }
}

// A reset pressed between a failure and its panel starts the countdown again but does not cancel
// the panel's pending respawn. The car is moved away once more while the panel is up, so that its
// return shows the respawn that comes with the closing.
TEST(TimedReset, TheButtonDuringAPendingSecondChanceRestartsTheCountdownAtOnce) {
    TimedWorld w;
    // With a life left, a failure leads to the one-more-chance panel and not to the advert offer.
    w.life = 1;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    gm.LevelFailed();
    const float stopped = gm.levelTime;
    gm.ResetCarButton();
    EXPECT_TRUE(gm.isTimerOn);
    w.engine.runFrames(8);
    EXPECT_LT(gm.levelTime, stopped);
    // The panel's respawn still follows.
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.oneMoreChancePanel); }, 3));
    w.teleport({25, 0.9f, 80});
    ASSERT_TRUE(w.runUntil([&] { return !w.shown(gm.oneMoreChancePanel); }, 3));
    w.engine.runFrames(2);
    EXPECT_LT(sc::distance(w.car().position(), w.respawn().position()), 2.0f);
}

// The flag, the inactive car and the open panel are set by hand here; a single direct call has to
// undo them all and put the car back.
TEST(TimedReset, TheSecondChanceSpawnerBringsBackACarThatWasTakenOutOfPlay) {
    TimedWorld w;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    gm.isDestroyed = true;
    w.car().setActive(false);
    gm.oneMoreChancePanel->setActive(true);
    gm.OneMoreChanceCarSpawner();
    EXPECT_FALSE(w.shown(gm.oneMoreChancePanel));
    EXPECT_FALSE(gm.isDestroyed);
    EXPECT_TRUE(w.car().activeSelf());
    w.engine.runFrames(3);
    EXPECT_LT(sc::distance(w.car().position(), w.respawn().position()), 2.0f);
}

// ---------------------------------------------------------------- checkpoints

// A checkpoint gate across the ground ahead of the respawn point, facing `yaw`.
struct Gate {
    sc::Object* volume = nullptr;
    // Active until the gate is passed; the tests take its going off as the sign of a pass and may
    // switch it on again for another.
    sc::Object* path = nullptr;
    sc::Object* marker = nullptr;
};
// Call this from `decorate`, while the scene is being built. The returned Gate only points at
// objects the engine created and owns none of them.
Gate addGate(sc::Engine& e, game::GameManagerScript& gm, float z, float yaw) {
    Gate g;
    sc::Object& volume = e.create("CheckPoint" + std::to_string(int(z)));
    volume.setPosition({0, 2, z});
    volume.setLayer(timedtest::kVolumeLayer);
    // Wide across x and thin along z, so that a car driven straight ahead at x = 0 has to cross
    // it. As a trigger it notices the car without stopping it.
    volume.add<sc::BoxCollider>(sc::Vec3{30, 4, 1.5f}).setTrigger(true);
    g.volume = &volume;
    g.path = &e.create("GuidePath", &volume);
    sc::Object& marker = e.create("Marker", &volume);
    // Set off the gate's middle at x = 3 while the tests drive along x = 0, so that the marker's
    // position cannot be mistaken for the car's.
    marker.setPosition({3, 0.9f, z});
    marker.setRotation(sc::Quat::euler(0, yaw, 0));
    g.marker = &marker;
    auto& cp = volume.add<CheckPointScript>();
    cp.checkpointpath = g.path;
    cp.checkpointpos = &marker;
    // The same object the manager puts the car back at, which is how a later reset lands at the
    // checkpoint.
    cp.respawnPoint = gm.lastCheckPointCollected;
    return g;
}

TEST(TimedCheckpoints, PassingOneSwitchesItsPathOffRecordsItAndMovesTheRespawnPoint) {
    TimedWorld w;
    Gate first, second;
    // Runs only once startPlaying() builds the scene; until then both gates hold null pointers.
    w.decorate = [&](sc::Engine& e, GameManagerScript& gm) {
        first = addGate(e, gm, 20, 10);
        second = addGate(e, gm, 40, 20);
    };
    w.startPlaying();
    for (Gate* g : {&first, &second}) {
        // Starting 4 m short at 12 m/s, the car reaches the gate's middle in about a third of a
        // second, well inside the 2 s limit below.
        w.teleport({0, 0.9f, g->volume->position().z - 4});
        w.car().setRotation(sc::Quat::identity());
        w.body().moveRotation(sc::Quat::identity());
        w.body().setVelocity({0, 0, 12});
        ASSERT_TRUE(w.runUntil([&] { return !g->path->activeSelf(); }, 2));
        // The marker's z is 20 in the first round and 40 in the second, so a value left over from
        // the earlier gate would fail here.
        EXPECT_FLOAT_EQ(CheckPointScript::z, g->marker->position().z);
        EXPECT_FLOAT_EQ(CheckPointScript::x, 3);
        EXPECT_LT(sc::distance(w.respawn().position(), g->marker->position()), 1e-4f);
    }
    // 20 degrees is the yaw of the second marker, the last one passed; 10 would mean that the
    // first gate's yaw had stayed.
    EXPECT_NEAR(w.respawn().localEulerAngles().y, 20, 0.01f);

    // Back through the first: the earlier one is recorded again.
    first.path->setActive(true);
    w.teleport({0, 0.9f, 16});
    w.body().setVelocity({0, 0, 12});
    ASSERT_TRUE(w.runUntil([&] { return !first.path->activeSelf(); }, 2));
    EXPECT_FLOAT_EQ(CheckPointScript::z, 20);

    // A reset now puts the car at that checkpoint.
    w.teleport({40, 0.9f, 300});
    w.gm().ResetCarButton();
    w.engine.runFrames(3);
    // The 2 m allow for the 1.6 m lift at which a reset places the car above the point.
    EXPECT_LT(sc::distance(w.car().position(), first.marker->position()), 2.0f);
}

TEST(TimedCheckpoints, OnlyTheExactTagCounts) {
    for (const char* tag : {"Checkpoint", "CHECKPOINT", "checkPoint", "Player"}) {
        TimedWorld w;
        Gate gate;
        w.decorate = [&](sc::Engine& e, GameManagerScript& gm) { gate = addGate(e, gm, 20, 0); };
        w.startPlaying();
        // Statics outlive a TimedWorld, so they are first set to a value that no gate here gives;
        // otherwise a pass in an earlier round or test could show through.
        CheckPointScript::x = CheckPointScript::y = CheckPointScript::z = -1;
        w.car().setTag(tag);
        w.teleport({0, 0.9f, 16});
        w.body().setVelocity({0, 0, 12});
        w.runSeconds(1);
        // The gate stands at z = 20. Being past 22 proves that the car crossed it, so the
        // unchanged state below comes from the tag and not from a car that stopped short.
        ASSERT_GT(w.car().position().z, 22) << "the car went through";
        EXPECT_TRUE(gate.path->activeSelf()) << tag;
        EXPECT_EQ(CheckPointScript::z, -1) << tag;
        EXPECT_LT(sc::distance(w.respawn().position(), timedtest::kSpawn), 1e-4f) << tag;
    }
}

// ---------------------------------------------------------------- nitro and brake hint

TEST(TimedNitro, ShowsTheVignetteAndWidensTheFollowingCameraWithoutAnArenaController) {
    TimedWorld w;
    w.startPlaying();
    GameManagerScript& gm = w.gm();
    // The following camera is switched on by a delay of its own, apart from the start of play, so
    // the test waits for it before reading its field of view.
    ASSERT_TRUE(w.runUntil([&] { return w.shown(gm.vehicleCam); }, 3));
    sc::Camera& cam = *gm.vehicleCam->get<sc::Camera>();
    const float before = cam.fieldOfView;
    w.engine.input().press(sc::key::N);
    w.engine.runFrames(30);
    EXPECT_TRUE(w.shown(gm.nitroVignetteEffect));
    EXPECT_TRUE(w.car().child(0)->activeSelf()) << "the flames";
    EXPECT_GT(cam.fieldOfView, before + 5);
    w.engine.input().release(sc::key::N);
    w.engine.runFrames(3);
    EXPECT_FALSE(w.shown(gm.nitroVignetteEffect));
}

// The car is driven through a trigger tagged as a jump. A hidden hint alone could also mean that
// the trigger was missed; the logged skip shows that it was reached and found no instance to show
// the hint with.
TEST(TimedBrakeHint, NeverShowsInATimedLevelForThereIsNoArenaLevelIndex) {
    TimedWorld w;
    sc::Object* hint = nullptr;
    w.decorate = [&](sc::Engine& e, GameManagerScript&) {
        sc::Object& jump = e.create("JumpVolume");
        jump.setTag("jumpcollider");
        jump.setLayer(timedtest::kVolumeLayer);
        jump.setPosition({0, 1, 20});
        jump.add<sc::BoxCollider>(sc::Vec3{30, 3, 2}).setTrigger(true);
        hint = e.find("BrakeHint");
    };
    w.startPlaying();
    // Limits the search to lines logged from here on, so that nothing from the start of the level
    // can satisfy it.
    const size_t mark = w.engine.log().mark();
    w.teleport({0, 0.9f, 16});
    w.body().setVelocity({0, 0, 12});
    w.runSeconds(1);
    ASSERT_GT(w.car().position().z, 22);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_TRUE(w.engine.log().contains("braketextscript skipped: no live instance", mark));
}

}  // namespace
