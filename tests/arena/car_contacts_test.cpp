/*
 * Rolls a car into tagged volumes on the road and checks what each contact does to time, camera,
 * level progress, sounds and scenery. The fixture hands the volumes to the arena before it starts,
 * because they are put into the levels while the scene is being set up; a test then launches the
 * car and runs the engine until a flag or position shows that the contact happened. Jumps and
 * finishes share the car's contact state, the engine's time scale and the chase camera, so most
 * checks read all three. Delays are measured either on the real or on the game clock, and the
 * choice matters whenever time is slowed or stopped.
 */
#include <gtest/gtest.h>

#include "arena_world.hpp"

namespace {

using arenatest::addVolume;
using arenatest::ArenaWorld;
using arenatest::kSpawn;
using game::GameManager;
namespace keys = game::keys;

// Volumes laid across the road ahead of the spawn point of every level, `metres` ahead.
sc::Vec3 ahead(float metres) { return kSpawn + sc::Vec3{0, 0, metres}; }

// A level with volumes ahead of the car; the car rolls into them at `speed`.
class Contacts : public ::testing::Test {
protected:
    ArenaWorld w;

    // Places the volumes in every level, starts mode 1 level 1 and lets the car settle.
    void startWith(std::function<void(sc::Engine&, sc::Object& level)> volumes) {
        // The callback is stored in the world and outlives this call, so it holds its own copy of
        // `volumes`. It has to be set before `start`, and it fills every level so that the active
        // one has the volumes whichever number is played.
        w.decorate = [volumes](sc::Engine& e, GameManager& gm) {
            for (auto& info : gm.levels) volumes(e, *info->levelObject);
        };
        w.start(1, 1);
        w.engine.runFrames(20);
    }
};

// ---------------------------------------------------------------- jumps

TEST_F(Contacts, AJumpSlowsTimeMovesTheCameraAndGroundEndsIt) {
    startWith([](sc::Engine& e, sc::Object& level) {
        addVolume(e, &level, "jumpcollider", ahead(12));
        addVolume(e, &level, "ground", ahead(22));
    });
    // Looked up before the launch, so that the same object can be checked once the contact has
    // switched it off.
    sc::Object* jump = w.activeLevelObject().find("jumpcolliderVolume");
    ASSERT_NE(jump, nullptr);
    w.launch(16);
    ASSERT_TRUE(w.runUntil([&] { return w.contacts().inair; }, 200));
    EXPECT_EQ(w.engine.time().timeScale(), 0.3f);
    EXPECT_FALSE(jump->activeSelf()) << "a jump volume fires once per level";
    // The counter has already moved on when the jump is seen: the first jump reads 1 but uses the
    // camera position with index 0.
    EXPECT_EQ(w.contacts().camposno, 1);
    EXPECT_EQ(w.chase().view, sc::ChaseCamera::View::LookAt);
    // The contact only switches the view; the camera's position is compared after a further frame,
    // when the view has been applied.
    w.engine.frame();
    EXPECT_LT(sc::distance(w.chaseObject().position(), arenatest::kJumpCams[0]), 1e-4f)
        << "the look-at view keeps the camera at the jump position";

    // The real clock tells the two endings apart. At 16 m/s and a scale of 0.3 the car covers
    // about 4.8 m per real second, so the 10 m between the volumes take roughly 2 s, well short of
    // the 5 s time-out.
    const double real0 = w.realTime();
    ASSERT_TRUE(w.runUntil([&] { return !w.contacts().inair; }, 2000));
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_EQ(w.chase().view, sc::ChaseCamera::View::SmoothFollow);
    // The car's position lies behind its nose, so the bound is set 4 m short of the ground
    // volume's centre at 22 m.
    EXPECT_GT(w.car().position().z, ahead(18).z) << "the car's nose reached the deck";
    EXPECT_LT(w.realTime() - real0, 4.0) << "ended by the ground volume, not the time-out";
}

TEST_F(Contacts, AJumpWithNoGroundEndsAfterFiveSecondsOfRealTime) {
    startWith([](sc::Engine& e, sc::Object& level) { addVolume(e, &level, "jumpcollider", ahead(12)); });
    w.launch(16);
    ASSERT_TRUE(w.runUntil([&] { return w.contacts().inair; }, 200));
    // Both clocks are read because only together do they show which one the time-out follows. Five
    // real seconds at 0.3 are 1.5 s of game time; a time-out counted in game time would instead
    // need about 16.7 real seconds.
    const double real0 = w.realTime(), game0 = w.gameTime();
    ASSERT_TRUE(w.runUntil([&] { return !w.contacts().inair; }, 1000));
    EXPECT_NEAR(w.realTime() - real0, 5.0, 0.05);
    EXPECT_NEAR(w.gameTime() - game0, 1.5, 0.05) << "about 1.5 s of game time at 0.3";
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_EQ(w.chase().view, sc::ChaseCamera::View::SmoothFollow);
}

// A pause never ends by itself: the time-out ends the jump behind the pause panel but the
// game stays still until Resume.
TEST_F(Contacts, AJumpTimeOutWhilePausedEndsTheJumpAndKeepsTheGameStill) {
    startWith([](sc::Engine& e, sc::Object& level) { addVolume(e, &level, "jumpcollider", ahead(12)); });
    w.launch(16);
    ASSERT_TRUE(w.runUntil([&] { return w.contacts().inair; }, 200));
    // From here the time scale is 0 and game time stands still, so only a time-out that counts
    // real seconds can still end the jump.
    w.gm().PauseButton();
    const sc::Vec3 where = w.car().position();
    const double real0 = w.realTime();
    ASSERT_TRUE(w.runUntil([&] { return !w.contacts().inair; }, 1000));
    EXPECT_NEAR(w.realTime() - real0, 5.0, 0.05);
    EXPECT_EQ(w.engine.time().timeScale(), 0.0f);
    EXPECT_EQ(w.chase().view, sc::ChaseCamera::View::SmoothFollow);
    // Two more seconds after the time-out, in case something left over from the jump sets the
    // scale later than the step that ended it.
    w.engine.advance(2.0);
    EXPECT_EQ(w.engine.time().timeScale(), 0.0f);
    EXPECT_LT(sc::distance(w.car().position(), where), 1e-4f) << "the car stays where the pause caught it";
    EXPECT_TRUE(w.gm().pausePanel->activeSelf());
    // Resume goes to full speed, not back to the 0.3 that was in force when pause was pressed,
    // since the jump is over by now.
    w.gm().ResumeButton();
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
}

// Presses pause when the car reaches its volume, in the same step as the car's own contact:
// a landing handled after it must not undo the pause.
class PauseOnContact : public sc::Behaviour {
public:
    GameManager* gm = nullptr;

protected:
    void onTriggerEnter(sc::Collider&) override {
        // Reacts to whatever enters, without looking at the collider. The null check covers the
        // time between adding the component and setting `gm`.
        if (gm) gm->PauseButton();
    }
};

TEST_F(Contacts, APausePressedAsTheCarLandsKeepsTheGameStill) {
    startWith([](sc::Engine& e, sc::Object& level) {
        addVolume(e, &level, "jumpcollider", ahead(12));
        addVolume(e, &level, "ground", ahead(22));
    });
    sc::Object* ground = w.activeLevelObject().find("groundVolume");
    ASSERT_NE(ground, nullptr);
    // Added after the start, when there is a controller to point at, and before the launch, so
    // that it is in place when the car arrives.
    ground->add<PauseOnContact>().gm = &w.gm();
    w.launch(16);
    ASSERT_TRUE(w.runUntil([&] { return w.contacts().inair; }, 200));
    ASSERT_TRUE(w.runUntil([&] { return w.gm().pausePanel->activeSelf(); }, 2000));
    // The wait ends as soon as the pause panel shows, which can be before the car's own contact
    // has been handled. One more frame lets the landing finish, so that the checks see the result
    // of both.
    w.engine.frame();
    EXPECT_EQ(w.engine.time().timeScale(), 0.0f) << "the landing undid the pause";
    EXPECT_FALSE(w.contacts().inair) << "the landing still ends the jump";
    EXPECT_EQ(w.chase().view, sc::ChaseCamera::View::SmoothFollow);
    w.gm().ResumeButton();
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
}

TEST_F(Contacts, ASecondJumpInTheAirIsIgnoredAndStaysArmed) {
    startWith([](sc::Engine& e, sc::Object& level) {
        addVolume(e, &level, "jumpcollider", ahead(12));
        sc::Object& second = addVolume(e, &level, "jumpcollider", ahead(18));
        // Both volumes get the same default name from their tag, so the second is renamed to be
        // found on its own.
        second.setName("SecondJump");
    });
    sc::Object* second = w.activeLevelObject().find("SecondJump");
    w.launch(16);
    // Stops 4 m past the second volume's centre. From the first volume that is 10 m, about 2 real
    // seconds in slow motion, so the 5 s time-out has not yet ended the jump and `inair` must
    // still hold.
    ASSERT_TRUE(w.runUntil([&] { return w.car().position().z > ahead(22).z; }, 2000));
    EXPECT_TRUE(w.contacts().inair);
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(w.contacts().camposno, 1);
}

TEST_F(Contacts, SuccessiveJumpsUseSuccessiveCameraPositionsAndThenTheLast) {
    startWith([](sc::Engine& e, sc::Object& level) {
        // Three pairs, 30 m apart: jumps at 12, 42 and 72 m, each with its ground 12 m further on,
        // at 24, 54 and 84 m.
        for (int i = 0; i < 3; ++i) {
            addVolume(e, &level, "jumpcollider", ahead(12 + 30 * i));
            addVolume(e, &level, "ground", ahead(24 + 30 * i));
        }
    });
    w.launch(16);
    // The scene has two jump camera positions. The third jump has none left and stays with the
    // last one, so index 1 appears twice, although the counter still goes on to 3.
    const sc::Vec3 expected[] = {arenatest::kJumpCams[0], arenatest::kJumpCams[1], arenatest::kJumpCams[1]};
    // Taken before the first jump, so that the message logged for the third one falls inside the
    // searched part.
    size_t mark = w.engine.log().mark();
    for (int jump = 0; jump < 3; ++jump) {
        ASSERT_TRUE(w.runUntil([&] { return w.contacts().inair; }, 2000)) << jump;
        EXPECT_EQ(w.contacts().camposno, jump + 1);
        w.engine.frame();
        EXPECT_LT(sc::distance(w.chaseObject().position(), expected[jump]), 1e-4f) << jump;
        ASSERT_TRUE(w.runUntil([&] { return !w.contacts().inair; }, 2000)) << jump;
        // Gives the car its speed back after each landing, so that it covers the 18 m to the next
        // jump volume whatever the last jump cost it.
        w.launch(16);
    }
    EXPECT_TRUE(w.engine.log().contains("has no camera position of its own", mark));
}

TEST_F(Contacts, SolidGroundEndsAJumpToo) {
    startWith([](sc::Engine&, sc::Object&) {});
    // The state of a jump is set by hand, without a jump volume, so no time-out is running and
    // only the collision below can end it.
    w.contacts().inair = true;
    w.engine.time().setTimeScale(0.3f);
    w.chase().view = sc::ChaseCamera::View::LookAt;
    sc::Object& deck = w.engine.create("Deck");
    deck.setTag("ground");
    sc::Collision hit;
    hit.object = &deck;
    // Called through the base class because access is checked against the static type; the virtual
    // call still reaches the car's own handler. Only the other object's tag is filled in, which is
    // enough to make it ground.
    static_cast<sc::Behaviour&>(w.contacts()).onCollisionEnter(hit);
    EXPECT_FALSE(w.contacts().inair);
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_EQ(w.chase().view, sc::ChaseCamera::View::SmoothFollow);
}

// ---------------------------------------------------------------- finishes

TEST_F(Contacts, FinishBrakesAtTwoSecondsAndCompletesAtSeven) {
    startWith([](sc::Engine& e, sc::Object& level) { addVolume(e, &level, "Finish", ahead(12)); });
    GameManager& gm = w.gm();
    w.launch(12);
    ASSERT_TRUE(w.runUntil([&] { return w.contacts().isCompleted; }, 200));
    // Read once the wait has noticed the contact, so it can lag the contact itself slightly; the
    // 0.05 s tolerances below allow for that.
    const double t0 = w.gameTime();
    EXPECT_TRUE(gm.isPassed);
    EXPECT_FALSE(gm.resetButton->activeSelf());
    EXPECT_TRUE(w.chaseObject().child(2)->activeSelf()) << "finish effect";
    // A finish takes no jump camera position, so the counter stays where it was.
    EXPECT_EQ(w.contacts().camposno, 0);

    ASSERT_TRUE(w.runUntil([&] { return w.controller().handbrakeInput == 1; }, 400));
    EXPECT_NEAR(w.gameTime() - t0, 2.0, 0.05);
    ASSERT_TRUE(w.runUntil([&] { return gm.levelcompletePanel->activeSelf(); }, 600));
    EXPECT_NEAR(w.gameTime() - t0, 7.0, 0.05);
    // The payout of 600 on an empty balance, made with the completion at 7 s and not at the
    // contact.
    EXPECT_EQ(w.coins(), 600);
}

TEST_F(Contacts, Finish2FreezesTheCarFliesTheCameraAndCompletesOnce) {
    // Level 1 is the highest open level, so completing it opens level 2. A second completion would
    // show up in the checks at the end.
    w.prefs.setInt(keys::unlockedLevel(1), 1);
    startWith([](sc::Engine& e, sc::Object& level) { addVolume(e, &level, "finish2", ahead(12)); });
    GameManager& gm = w.gm();
    w.launch(12);
    ASSERT_TRUE(w.runUntil([&] { return w.contacts().isCompleted; }, 200));
    const double t0 = w.gameTime();
    sc::Object& cam = w.chaseObject();
    EXPECT_TRUE(gm.isPassed);
    EXPECT_FALSE(gm.resetButton->activeSelf());
    EXPECT_TRUE(cam.activeSelf()) << "the chase camera object stays active for its children";
    // The three components are switched off one by one. Deactivating the object would take its
    // children with it, and child 0 is the camera that now watches the car.
    EXPECT_FALSE(cam.get<sc::ChaseCamera>()->enabled());
    EXPECT_FALSE(cam.get<sc::AudioListener>()->enabled());
    EXPECT_FALSE(cam.get<sc::Camera>()->enabled());
    sc::Object& lookAt = *cam.child(0);
    EXPECT_TRUE(lookAt.activeSelf());
    EXPECT_EQ(lookAt.get<game::LookAtScript>()->target.get(), &w.car());

    ASSERT_TRUE(w.runUntil([&] { return w.body().isKinematic(); }, 100));
    // The car rolls on for 0.3 s before it is frozen, and the panel follows 3 s after that, at 3.3
    // s.
    EXPECT_NEAR(w.gameTime() - t0, 0.3, 0.05);
    const sc::Vec3 frozen = w.car().position();
    size_t mark = w.engine.audio().mark();
    ASSERT_TRUE(w.runUntil([&] { return gm.levelcompletePanel->activeSelf(); }, 400));
    EXPECT_NEAR(w.gameTime() - t0, 3.3, 0.05);
    EXPECT_LT(sc::distance(cam.position(), arenatest::kFinishCam), 1e-3f) << "the flight ends at the finish point";
    // Compared exactly: a kinematic body is not moved by forces, gravity or contacts, so the car
    // may not drift at all.
    EXPECT_EQ(w.car().position(), frozen);

    // The braking routine's completion at 7 s finds the level completed.
    w.runUntil([&] { return w.gameTime() - t0 > 7.5; });
    // One payout and one sound, although two routines reach completion, at 3.3 s and at 7 s: 600
    // and not 1200, and the next level opened once.
    EXPECT_EQ(w.coins(), 600);
    EXPECT_EQ(w.clipsSince(mark), std::vector<std::string>{"sfx/level_complete"});
    EXPECT_EQ(w.prefs.getInt(keys::unlockedLevel(1)), 2);
    // The braking routine still runs beside the flight and has pulled the handbrake at its 2 s
    // mark, with the car already frozen.
    EXPECT_EQ(w.controller().handbrakeInput, 1.0f);
}

TEST_F(Contacts, TheCameraFlightIsLinearInGameTime) {
    startWith([](sc::Engine& e, sc::Object& level) { addVolume(e, &level, "finish2", ahead(12)); });
    w.launch(12);
    ASSERT_TRUE(w.runUntil([&] { return w.contacts().isCompleted; }, 200));
    const double t0 = w.gameTime();
    w.engine.frame();
    const sc::Vec3 from = w.chaseObject().position();
    w.runUntil([&] { return w.gameTime() - t0 >= 1.5; });
    // Distance covered as a share of the whole way. The flight takes 3 s from the contact, so 1.5
    // s gives 1.5 / 3 = 0.5; a flight that waited for the freeze at 0.3 s would only have reached
    // 0.4.
    const float share = sc::distance(from, w.chaseObject().position()) / sc::distance(from, arenatest::kFinishCam);
    EXPECT_NEAR(share, 0.5f, 0.03f);
}

TEST_F(Contacts, ASecondFinishVolumeDoesNothing) {
    startWith([](sc::Engine& e, sc::Object& level) {
        addVolume(e, &level, "Finish", ahead(12));
        addVolume(e, &level, "finish2", ahead(16));
    });
    w.launch(12);
    // Runs 2 m past the second finish. At 12 m/s the car gets there about half a second after the
    // first, long before the handbrake comes on at 2 s.
    ASSERT_TRUE(w.runUntil([&] { return w.car().position().z > ahead(18).z; }, 300));
    EXPECT_TRUE(w.contacts().isCompleted);
    EXPECT_TRUE(w.chaseObject().get<sc::Camera>()->enabled()) << "finish2 did not run";
    EXPECT_FALSE(w.chaseObject().child(0)->activeSelf());
}

// ---------------------------------------------------------------- stars, checkpoints, boxes, paths

TEST_F(Contacts, AStarVanishesAndItsEffectPlaysWhereItWas) {
    startWith([](sc::Engine& e, sc::Object& level) {
        sc::Object& star = e.create("Star", &level);
        star.setTag("star");
        star.setLayer(arenatest::kVolumeLayer);
        star.setPosition(ahead(10) + sc::Vec3{0, 1, 0});
        star.add<sc::SphereCollider>(1.0f).setTrigger(true);
    });
    // A handle and not a plain pointer: it reads empty once the star is destroyed, which is what
    // the wait tests. The position is copied now because the star cannot be asked for it
    // afterwards.
    sc::Ref<sc::Object> star = w.activeLevelObject().find("Star");
    const sc::Vec3 where = star->position();
    size_t mark = w.engine.audio().mark();
    w.launch(12);
    ASSERT_TRUE(w.runUntil([&] { return !star; }, 200));
    sc::Object& effect = *w.car().child(1);
    EXPECT_TRUE(effect.activeSelf());
    // Moved to the star when it was touched; it rides on with the car since.
    EXPECT_LT(sc::distance(effect.position(), where), 0.6f);
    // The coin sound alone must play, and the balance stays at 0: touching a star pays nothing by
    // itself.
    EXPECT_EQ(w.clipsSince(mark), std::vector<std::string>{"sfx/coin"});
    EXPECT_EQ(w.coins(), 0);
}

TEST_F(Contacts, ACheckpointBecomesTheResetAnchor) {
    startWith([](sc::Engine& e, sc::Object& level) {
        addVolume(e, &level, "checkPoint", ahead(15)).setName("CheckPoint");
    });
    sc::Object* checkpoint = w.activeLevelObject().find("CheckPoint");
    size_t logMark = w.engine.log().mark(), audioMark = w.engine.audio().mark();
    w.launch(12);
    ASSERT_TRUE(w.runUntil([&] { return w.gm().starPosition.get() == checkpoint; }, 300));
    EXPECT_EQ(w.clipsSince(audioMark), std::vector<std::string>{"sfx/checkpoint"});
    EXPECT_TRUE(w.engine.log().contains("Ad the checkpoint text and unable it through code", logMark));

    // Lets the car roll away from the checkpoint first, so that being close to it afterwards is
    // the work of the reset.
    w.engine.runFrames(120);
    w.gm().ResetCar();
    w.engine.runFrames(2);
    EXPECT_LT(sc::distance(w.car().position(), checkpoint->position()), 0.3f) << "not the spawn point";
    // The checkpoint is 15 m from the spawn point, so a car standing at it is clearly more than 10
    // m away.
    EXPECT_GT(sc::distance(w.car().position(), kSpawn), 10.0f);
}

TEST_F(Contacts, ALooseBoxTurnsSolidAndGetsABody) {
    startWith([](sc::Engine& e, sc::Object& level) {
        sc::Object& box = e.create("Box", &level);
        box.setTag("box");
        box.setPosition(ahead(12) + sc::Vec3{0, 0.6f, 0});
        // The box starts as a trigger without a body, so nothing holds it or pushes it until the
        // car touches it.
        box.add<sc::BoxCollider>(sc::Vec3{1.2f, 1.2f, 1.2f}).setTrigger(true);
    });
    sc::Object& box = *w.activeLevelObject().find("Box");
    const sc::Vec3 before = box.position();
    w.launch(14);
    ASSERT_TRUE(w.runUntil([&] { return !box.get<sc::BoxCollider>()->isTrigger(); }, 200));
    ASSERT_NE(box.get<sc::RigidBody>(), nullptr);
    // The body is added on contact, so a handler that ran twice could leave two; exactly one is
    // allowed.
    EXPECT_EQ(box.getAll<sc::RigidBody>().size(), 1u);
    w.engine.runFrames(60);
    EXPECT_TRUE(box.get<sc::RigidBody>()->inWorld());
    EXPECT_GT(sc::distance(box.position(), before), 0.5f) << "knocked away by the car";
}

TEST_F(Contacts, APathVolumeReleasesItsFirstChild) {
    startWith([](sc::Engine& e, sc::Object& level) {
        sc::Object& path = addVolume(e, &level, "movethepath", ahead(12));
        // Both children start inactive, so the test shows that the first is picked by its place
        // and that the second is left alone.
        e.create("Rocks", &path).setActive(false);
        e.create("Other", &path).setActive(false);
    });
    sc::Object& path = *w.activeLevelObject().find("movethepathVolume");
    w.launch(12);
    ASSERT_TRUE(w.runUntil([&] { return path.child(0)->activeSelf(); }, 200));
    EXPECT_FALSE(path.child(1)->activeSelf());
}

// ---------------------------------------------------------------- fail volumes

TEST_F(Contacts, AFailVolumeFailsTheLevel) {
    startWith([](sc::Engine& e, sc::Object& level) { addVolume(e, &level, "gameover", ahead(12)); });
    w.launch(12);
    ASSERT_TRUE(w.runUntil([&] { return w.gm().failedtime() > 0; }, 200));
    EXPECT_EQ(w.gm().failedtime(), 1);
    // The first failure of a level brings up the second-chance panel.
    EXPECT_TRUE(w.gm().rewardedpanel->activeSelf());
}

TEST_F(Contacts, AFailVolumeAfterAFinishIsIgnored) {
    startWith([](sc::Engine& e, sc::Object& level) {
        addVolume(e, &level, "Finish", ahead(8));
        addVolume(e, &level, "gameover", ahead(16));
    });
    w.launch(14);
    // Runs 4 m past the fail volume, so the car has certainly been through it when the checks find
    // no failure.
    ASSERT_TRUE(w.runUntil([&] { return w.car().position().z > ahead(20).z; }, 300));
    EXPECT_TRUE(w.gm().isPassed);
    EXPECT_EQ(w.gm().failedtime(), 0);
    EXPECT_FALSE(w.gm().rewardedpanel->activeSelf());
}

// ---------------------------------------------------------------- ground probe

TEST_F(Contacts, ABrakingCarOffTheGroundIsPushedDown) {
    startWith([](sc::Engine&, sc::Object&) {});
    // The resting car: ground within reach, no push and the throttle is left alone.
    w.controller().brakeInput = 1;
    w.controller().throttleInput = 0.5f;
    w.engine.frame();
    EXPECT_EQ(w.controller().throttleInput, 0.5f);

    // Lifted high above the track, falling with and without the brake.
    auto fallSpeedAfter = [&](float brake) {
        // Speed is cleared before the move and again after the frame that applies it, since that
        // frame can already add some fall. The object and its body are both moved, so that they
        // agree on the position and each fall starts alike.
        w.body().setVelocity(sc::Vec3::zero());
        w.car().setPosition(kSpawn + sc::Vec3{0, 60, 0});
        w.body().movePosition(kSpawn + sc::Vec3{0, 60, 0});
        w.engine.frame();
        w.body().setVelocity(sc::Vec3::zero());
        w.controller().brakeInput = brake;
        w.controller().throttleInput = 1;
        // Frames and physics ticks need not run one to one, so the ticks are counted. Only with
        // equal counts does gravity add the same speed to each fall and cancel out when two are
        // subtracted.
        const uint64_t ticks0 = w.engine.time().physicsTickCount();
        w.engine.runFrames(32);
        const uint64_t ticks = w.engine.time().physicsTickCount() - ticks0;
        return std::pair{w.body().velocity().y, ticks};
    };
    auto [free, freeTicks] = fallSpeedAfter(0);
    EXPECT_EQ(w.controller().throttleInput, 1.0f);
    auto [half, halfTicks] = fallSpeedAfter(0.5f);
    // 1 - 32 × 0.5 = -15: the throttle is not held at zero while the probe lowers it.
    EXPECT_FLOAT_EQ(w.controller().throttleInput, 1 - 32 * 0.5f) << "lowered by the brake input every frame";
    auto [full, fullTicks] = fallSpeedAfter(1);
    ASSERT_EQ(freeTicks, halfTicks);
    ASSERT_EQ(freeTicks, fullTicks);
    // Each frame adds 8 × brake m/s² for one physics tick (0.02 s); the last frame's push
    // still waits for its tick, and the car's drag takes a little.
    const float nominal = 32 * 8 * 0.5f * 0.02f;
    // The nominal gain is 32 × 8 × 0.5 × 0.02 = 2.56 m/s, so the difference has to lie between
    // about 2.05 and 2.61. Falling speeds are negative, so the braked car, falling faster, has the
    // smaller value and the difference is positive.
    EXPECT_GT(free - half, 0.8f * nominal);
    EXPECT_LT(free - half, 1.02f * nominal);
    EXPECT_NEAR((free - full) / (free - half), 2.0f, 0.15f) << "proportional to the brake input";
}

}  // namespace
