/*
 * Steps small scenes frame by frame and checks how swinging, shuttling and spinning obstacles
 * move, then a timed exhaust flash and an object that turns to face its target. A test first sets
 * the function that builds its scene, then loads it and looks the objects up by name. Most motion
 * is checked through the time between reversals or the angle reached, with a tolerance of a
 * physics tick or a frame or two. Swings advance by 0.02 s ticks and shuttles by frame time, which
 * is why their tolerances differ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "arena/car_particles.hpp"
#include "arena/fanmovement.hpp"
#include "arena/fans_rotation.hpp"
#include "arena/fanverticalmov.hpp"
#include "arena/hammar.hpp"
#include "arena/hammar2.hpp"
#include "arena/helicoperfan.hpp"
#include "arena/look_at_script.hpp"
#include "support/test_engine.hpp"

namespace {

// A power of two, so adding up frame times brings no rounding error: 64 frames are exactly one
// second.
constexpr float kFrame = 1.0f / 64.0f;

// Degrees in (-180, 180].
float signedAngle(float deg) { return deg > 180 ? deg - 360 : deg; }

// The obstacles of one scene: they move their own transforms and need no physics world.
class Obstacles : public ::testing::Test {
protected:
    sc::test::TestEngine t{1, kFrame};
    // Must be set before load(), since calling an empty std::function throws.
    std::function<void(sc::Engine&)> build;

    void load() {
        t.loadScene("obstacles", [this](sc::Engine& e) { build(e); });
    }
    // Runs frames until `done` (at most maxFrames); returns the game time then.
    double runUntil(const std::function<bool()>& done, int maxFrames = 20000) {
        // The condition is tested before each frame, so nothing runs if it already holds. Running
        // out of frames is not reported here: the caller sees a time about 312 s later, and its
        // time check fails.
        for (int i = 0; i < maxFrames && !done(); ++i) t.engine.frame();
        return t.engine.time().time();
    }
    // Dereferences the result at once, so the name must exist; a child is reached by a path such
    // as "Gantry/Lift".
    sc::Object& find(const char* name) { return *t.engine.find(name); }
};

// ---------------------------------------------------------------- swing obstacles

TEST_F(Obstacles, AHammerAtYaw270SweepsItsBandInAbout7Point7Seconds) {
    build = [](sc::Engine& e) {
        sc::Object& o = e.create("Hammer");
        o.setEulerAngles({0, 270, 0});
        o.add<game::hammar>();
    };
    load();
    auto& hammer = *find("Hammer").get<game::hammar>();
    ASSERT_EQ(hammer.dir(), 1);
    float highest = 0, lowest = 360;
    // Called through the comma operator inside the conditions below, so the yaw is sampled before
    // each frame. Yaws up to 180 are skipped, because a swing past 360 reads as a small angle and
    // would spoil the lowest value.
    auto track = [&] {
        float yaw = find("Hammer").eulerAngles().y;
        if (yaw > 180) highest = std::max(highest, yaw), lowest = std::min(lowest, yaw);
    };
    // Up to 360°, where the reading wraps to a small angle and turns it back...
    const double top = runUntil([&] { return track(), hammer.dir() == -1; });
    // From 270 to 360 is 90° at 22° per second, about 4.09 s.
    EXPECT_NEAR(top, 90.0 / 22.0, 0.05);
    // ...then down across the whole band to 190°.
    const double bottom = runUntil([&] { return track(), hammer.dir() == 1; });
    EXPECT_NEAR(bottom - top, 170.0 / 22.0, 0.05);
    EXPECT_NEAR(bottom - top, 7.7, 0.1);
    const double topAgain = runUntil([&] { return track(), hammer.dir() == -1; });
    EXPECT_NEAR(topAgain - bottom, 170.0 / 22.0, 0.05);
    // The turn comes at 190, and one tick of 22 * 0.02 = 0.44° may carry the hammer just below it.
    EXPECT_GT(lowest, 189.5f);
    EXPECT_GT(highest, 359.0f);
}

TEST_F(Obstacles, AHammerPlacedBelowTheBandOnlyTrembles) {
    build = [](sc::Engine& e) {
        sc::Object& o = e.create("Hammer");
        o.setEulerAngles({0, 100, 0});
        o.add<game::hammar>();
    };
    load();
    for (int i = 0; i < 300; ++i) {
        t.engine.frame();
        // A tick turns 0.44°, so the tolerance leaves room for a single step to either side of the
        // starting yaw and none for a drift.
        EXPECT_NEAR(find("Hammer").eulerAngles().y, 100.0f, 0.5f);
    }
}

TEST_F(Obstacles, ChangeDirReversesTheSwing) {
    build = [](sc::Engine& e) {
        sc::Object& o = e.create("Hammer");
        o.setEulerAngles({0, 270, 0});
        o.add<game::hammar>();
    };
    load();
    find("Hammer").get<game::hammar>()->ChangeDir();
    const float before = find("Hammer").eulerAngles().y;
    t.engine.runFrames(64);
    // One second at 22° per second in the opposite direction; the tolerance covers one tick more
    // or less.
    EXPECT_NEAR(find("Hammer").eulerAngles().y, before - 22, 0.5f);
}

TEST_F(Obstacles, APendulumSwingsFromZeroToItsLimitAndBack) {
    build = [](sc::Engine& e) { e.create("Pendulum").add<game::hammar2>(); };
    load();
    float lo = 0, hi = 0;
    int reversals = 0, lastDir = 1;
    auto& p = *find("Pendulum").get<game::hammar2>();
    for (int i = 0; i < 64 * 20; ++i) {
        t.engine.frame();
        // A step just below zero reads as nearly 360, for example 359.6; the signed form makes it
        // -0.4, so it cannot pass for a huge swing.
        float x = signedAngle(find("Pendulum").localEulerAngles().x);
        lo = std::min(lo, x), hi = std::max(hi, x);
        if (p.dir() != lastDir) ++reversals, lastDir = p.dir();
    }
    EXPECT_GT(hi, 79.5f);
    // The limit is 80, and the last tick before the turn may overshoot it by up to 0.44°.
    EXPECT_LT(hi, 80.5f);
    EXPECT_GT(lo, -0.5f);
    EXPECT_GE(reversals, 4);  // 80° each way at 22°/s: a reversal every 3.6 s
}

TEST_F(Obstacles, APendulumWithALimitPast90TurnsBackAt90) {
    build = [](sc::Engine& e) { e.create("Pendulum").add<game::hammar2>().maxLimit = 120; };
    load();
    float hi = 0;
    for (int i = 0; i < 64 * 10; ++i) {
        t.engine.frame();
        // Past 90° the reading folds back (x decreasing, y and z 180): unfold it.
        sc::Vec3 e = find("Pendulum").localEulerAngles();
        // A true 100° reads as x 80 with y at 180, and 180 - 80 gives 100 back. Without this, the
        // highest value could never pass 90 and a swing on to 120 would go unnoticed.
        float x = std::fabs(e.y - 180) < 1 ? 180 - e.x : signedAngle(e.x);
        hi = std::max(hi, x);
    }
    EXPECT_GT(hi, 89.5f);
    EXPECT_LT(hi, 91.0f);
}

// ---------------------------------------------------------------- time scales

struct ScaleCase {
    float timeScale;
};

// Obstacles already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class AtTimeScale : public Obstacles, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(AtTimeScale, SwingsAndShuttlesFollowGameTimeSpinnersFollowFrames) {
    const float scale = GetParam().timeScale;
    build = [](sc::Engine& e) {
        sc::Object& hammer = e.create("Hammer");
        hammer.setEulerAngles({0, 270, 0});
        hammer.add<game::hammar>();
        e.create("Pendulum").add<game::hammar2>();
        auto& lift = e.create("Lift").add<game::Fanmovement>();
        lift.movement = {0, 2, 0};
        lift.maxLength = 4;
        sc::Object& sweepObject = e.create("Sweep");
        sweepObject.setLocalPosition({0, 0, 5});
        auto& sweep = sweepObject.add<game::fanverticalmov>();
        sweep.movement = {0, 0, 2};
        sweep.maxLength = 5;
        e.create("Rotor").add<game::helicoperfan>();
        e.create("FanWheel").add<game::FansRotation>();
    };
    load();
    // Set after the load, so the scene starts at normal speed and the readings below are the
    // baseline. The 1.5 s that follow are too short for any reversal or wrap: at full speed the
    // hammer goes from 270 to 303, the pendulum to 33, the lift to about 3 of 4, the sweep from 5
    // to about 2, and the rotor turns 288°.
    t.engine.time().setTimeScale(scale);
    const float hammer0 = find("Hammer").eulerAngles().y;
    const float pendulum0 = find("Pendulum").localEulerAngles().x;
    const float lift0 = find("Lift").localPosition().y;
    const float sweep0 = find("Sweep").localPosition().z;
    const float rotor0 = find("Rotor").localEulerAngles().y;
    const float wheel0 = find("FanWheel").localEulerAngles().z;
    const uint64_t ticks0 = t.engine.time().physicsTickCount();
    const double game0 = t.engine.time().time();

    const int frames = 64 + 32;  // 1.5 s of real time
    t.engine.runFrames(frames);
    const double game = t.engine.time().time() - game0;
    const double ticked = double(t.engine.time().physicsTickCount() - ticks0) * 0.02;
    EXPECT_NEAR(game, 1.5 * scale, 1e-4);
    // Ticks come in whole steps of 0.02 s and can differ from the game time by one of them: 0.45 s
    // at slow motion is 22 or 23 ticks.
    EXPECT_NEAR(ticked, 1.5 * scale, 0.021);

    // Swings turn per physics tick of game time, shuttles per frame of game time.
    EXPECT_NEAR(find("Hammer").eulerAngles().y - hammer0, 22 * ticked, 1e-2);
    EXPECT_NEAR(find("Pendulum").localEulerAngles().x - pendulum0, 22 * ticked, 1e-2);
    EXPECT_NEAR(find("Lift").localPosition().y - lift0, 2 * game, 1e-3);
    // Negative because a sweep fan starts by moving against its movement vector, unlike the lift.
    EXPECT_NEAR(find("Sweep").localPosition().z - sweep0, -2 * game, 1e-3);
    // The spinners turn per frame, paused or not.
    EXPECT_NEAR(find("Rotor").localEulerAngles().y - rotor0, 3.0f * frames, 0.05);
    EXPECT_NEAR(find("FanWheel").localEulerAngles().z - wheel0, 1.0f * frames, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Scales, AtTimeScale, ::testing::Values(ScaleCase{0}, ScaleCase{0.3f}, ScaleCase{1}),
                         [](const auto& p) {
                             // Test names may hold only letters, digits and underscores, so a
                             // scale such as 0.3 needs a word.
                             return p.param.timeScale == 0 ? std::string("paused")
                                    : p.param.timeScale < 1 ? std::string("slowMotion")
                                                               : std::string("normal");
                         });

// ---------------------------------------------------------------- shuttles

TEST_F(Obstacles, ALiftFanRisesForTwoSecondsAndFallsForTwo) {
    build = [](sc::Engine& e) {
        sc::Object& parent = e.create("Gantry");
        // The parent's offset makes local and world positions differ, so a fan that measured its
        // travel in world space would fail.
        parent.setPosition({10, 5, -3});
        sc::Object& fan = e.create("Lift", &parent);
        // X and Z start away from zero to show that a reversal resets Z and leaves X alone.
        fan.setLocalPosition({1, 0, 0.5f});
        auto& lift = fan.add<game::Fanmovement>();
        lift.movement = {0, 2, 0};
        lift.maxLength = 4;
    };
    load();
    auto& lift = *find("Gantry/Lift").get<game::Fanmovement>();
    const double t0 = t.engine.time().time();
    const double top = runUntil([&] { return lift.direction() == -1; });
    // 4 units at 2 per second take 2 s.
    EXPECT_NEAR(top - t0, 2.0, 2 * kFrame);
    EXPECT_EQ(find("Gantry/Lift").localPosition().z, 0.0f) << "a reversal snaps local Z to 0";
    EXPECT_EQ(find("Gantry/Lift").localPosition().x, 1.0f);
    const double bottom = runUntil([&] { return lift.direction() == 1; });
    EXPECT_NEAR(bottom - top, 2.0, 2 * kFrame);
    const double topAgain = runUntil([&] { return lift.direction() == -1; });
    EXPECT_NEAR(topAgain - bottom, 2.0, 2 * kFrame);
}

TEST_F(Obstacles, ASweepFanStartsDownwardsAndSnapsItsOtherAxesAtEachEnd) {
    build = [](sc::Engine& e) {
        sc::Object& fan = e.create("Sweep");
        fan.setLocalPosition({1, 1, 3});
        auto& sweep = fan.add<game::fanverticalmov>();
        sweep.movement = {0, 0, 2};
        sweep.maxLength = 3;
    };
    load();
    auto& sweep = *find("Sweep").get<game::fanverticalmov>();
    EXPECT_EQ(sweep.direction(), -1);
    // The load has already moved the fan, so the timing below starts slightly after the far end;
    // the two-frame tolerance absorbs that.
    EXPECT_LT(find("Sweep").localPosition().z, 3.0f);
    const double t0 = t.engine.time().time();
    const double near = runUntil([&] { return sweep.direction() == 1; });
    EXPECT_NEAR(near - t0, 1.5, 2 * kFrame);
    EXPECT_EQ(find("Sweep").localPosition().x, 0.0f) << "a reversal snaps local X and Y to 0";
    EXPECT_EQ(find("Sweep").localPosition().y, 0.0f);
    const double far = runUntil([&] { return sweep.direction() == -1; });
    EXPECT_NEAR(far - near, 1.5, 2 * kFrame);
    EXPECT_GE(find("Sweep").localPosition().z, 3.0f);
    EXPECT_LE(find("Sweep").localPosition().z, 3.0f + 2 * kFrame) << "overshoots by at most a frame's step";
}

TEST_F(Obstacles, ASweepFanLeftAtItsNearEndMovingOutwardsTremblesThere) {
    // It starts inwards, turns at once, and the next step lands on 0 again: a sweep fan
    // must be placed at its far end (or given an inward movement) to shuttle.
    build = [](sc::Engine& e) {
        auto& sweep = e.create("Sweep").add<game::fanverticalmov>();
        sweep.movement = {0, 0, 2};
        sweep.maxLength = 3;
    };
    load();
    for (int i = 0; i < 200; ++i) {
        t.engine.frame();
        // One step is 2 / 64 = 0.03125, the farthest the fan may get from 0.
        EXPECT_LE(std::fabs(find("Sweep").localPosition().z), 2 * kFrame + 1e-6f);
    }
}

// ---------------------------------------------------------------- props

TEST_F(Obstacles, CarBrustFlashesForThreeTenthsOfASecondFromTheFirstCall) {
    build = [](sc::Engine& e) {
        sc::Object& car = e.create("Car");
        auto& p = car.add<game::CarParticles>();
        sc::Object& a = e.create("Exhaust1", &car);
        sc::Object& b = e.create("Exhaust2", &car);
        a.setActive(false), b.setActive(false);
        p.exhaustEffect1 = &a;
        p.exhaustEffect2 = &b;
    };
    load();
    auto& p = *find("Car").get<game::CarParticles>();
    sc::Object& a = find("Car/Exhaust1");
    sc::Object& b = find("Car/Exhaust2");
    const double t0 = t.engine.time().time();
    p.CarBrust();
    EXPECT_TRUE(a.activeSelf() && b.activeSelf());
    runUntil([&] { return t.engine.time().time() - t0 >= 0.2; });
    // A second call during the flash must not extend it: restarting the 0.3 s here would end it
    // near 0.5 s.
    p.CarBrust();
    const double off = runUntil([&] { return !a.activeSelf(); });
    EXPECT_NEAR(off - t0, 0.3, 2 * kFrame);
    EXPECT_FALSE(b.activeSelf());
}

TEST_F(Obstacles, LookAtScriptFacesItsTargetWithWorldUp) {
    build = [](sc::Engine& e) {
        sc::Object& cam = e.create("Cam");
        cam.setPosition({0, 2, 0});
        sc::Object& target = e.create("Target");
        target.setPosition({10, 2, 10});
        cam.add<game::LookAtScript>().target = &target;
    };
    load();
    t.engine.frame();
    sc::Object& cam = find("Cam");
    // Both objects are at height 2, so the view is level and the direction has no Y part.
    EXPECT_LT(sc::distance(cam.forward(), sc::Vec3{1, 0, 1}.normalized()), 1e-4f);
    EXPECT_GT(cam.up().y, 0.999f);
    // Moves the target after the first look, to show that the facing is updated again and not just
    // set once.
    find("Target").setPosition({0, 2, -10});
    t.engine.frame();
    EXPECT_LT(sc::distance(cam.forward(), sc::Vec3{0, 0, -1}), 1e-4f);
}

}  // namespace
